cmake_minimum_required(VERSION 3.20)

# The layer rule of src/, checked: every library reads only its own headers, those of the
# libraries beneath it and those of the outside libraries it links. Every library sees the
# whole src folder, so without this check a wrong-way include would compile.
#
#   cmake -DSRC=<src folder> -P layer_includes.cmake
#     fails and lists every include that breaks the rule;
#   cmake -DSRC=<folder> -DEXPECTED=<file> -P layer_includes.cmake
#     passes when the list is exactly the file's text (the check's own test, on a small tree
#     with known faults).

# Which library a file belongs to: the first pattern (over the path under src/) that
# matches. A file that matches none is reported, so a new folder is added here.
set(LIBRARIES
  "cmdline|^app/cmdline\\.(h|cpp)$"
  "app|^app/"
  "audio|^audio/(audio_backend|audio_output|sdl_audio)\\.(h|cpp)$"
  "engine|^audio/"
  "ui_maths|^ui/(layout|text_layout|triangle_raster)\\.(h|cpp)$"
  "ui|^ui/"
  "base|^base/"
  "platform|^platform/"
  "model|^model/"
  "window|^window/"
  "unattended|^unattended/"
  "program|^main\\.cpp$")
set(LAYER_FOLDERS base platform model audio ui window app unattended)

# Outside libraries, by the include names they are read under.
set(OUTSIDE
  "SDL|^SDL2?/|^SDL[A-Za-z0-9_]*\\.h$"
  "imgui|^imgui/|^imgui[A-Za-z0-9_]*\\.h$|^backends/imgui_impl_"
  "freetype|^ft2build\\.h$|^freetype/|^FT_[A-Z0-9_]+_H$"
  "stb|^stb/|^stb_[a-z_]+\\.h$"
  "OpenGL|^GL/|^GLES"
  "boost|^boost/"
  "nlohmann|^nlohmann/"
  "fontconfig|^fontconfig/")

# What each library may include: itself, the libraries it links (directly or through
# another), and of the outside libraries those it uses itself.
set(MAY_USE_base base)
set(MAY_USE_platform base platform fontconfig)
set(MAY_USE_model base platform model nlohmann)
set(MAY_USE_engine base platform model engine boost)
set(MAY_USE_audio base platform model engine audio SDL)
set(MAY_USE_ui_maths base platform model ui_maths)
set(MAY_USE_ui base platform model ui_maths ui imgui freetype)
set(MAY_USE_window base window imgui SDL OpenGL stb)
set(MAY_USE_cmdline base platform cmdline)
set(MAY_USE_app base platform model engine audio ui_maths ui window cmdline app imgui)
set(MAY_USE_unattended base platform model engine audio ui_maths ui window cmdline app
    unattended)
set(MAY_USE_program base platform model engine audio ui_maths ui window cmdline app
    unattended)

# These spellings find the header without the library's own include folder, so they would
# compile in a library that does not link it: SDL is <SDL.h>, ImGui <imgui.h>.
set(WRONG_SPELLINGS "^SDL2/" "^imgui/")

# The name of the first row of `table` ("name|pattern") whose pattern matches `value`.
function(first_match table value out)
  set(found "")
  foreach(row IN LISTS ${table})
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} name)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${row}" ${from} -1 pattern)
    if(value MATCHES "${pattern}")
      set(found ${name})
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The library or outside library an include names; empty for the standard library and
# the system's headers, which every layer may read.
function(target_of include out)
  string(REGEX MATCH "^[^/]+" first "${include}")
  if(include MATCHES "/" AND first IN_LIST LAYER_FOLDERS)
    first_match(LIBRARIES "${include}" found)
  else()
    first_match(OUTSIDE "${include}" found)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "SRC must name the source folder")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(faults "")
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "no sources under ${SRC}")
endif()
foreach(file IN LISTS files)
  first_match(LIBRARIES "${file}" library)
  if(library STREQUAL "")
    list(APPEND faults "${file}: in no layer of the table")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      set(include "${CMAKE_MATCH_1}")
    elseif(line MATCHES "include[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(include "${CMAKE_MATCH_1}")  # a macro, as FreeType's FT_FREETYPE_H
    else()
      continue()
    endif()
    foreach(wrong IN LISTS WRONG_SPELLINGS)
      if(include MATCHES "${wrong}")
        list(APPEND faults "${file}: ${include}: spelled with the library's folder")
      endif()
    endforeach()
    target_of("${include}" target)
    if(NOT target STREQUAL "" AND NOT target IN_LIST MAY_USE_${library})
      list(APPEND faults "${file}: ${include}: ${library} may not use ${target}")
    endif()
  endforeach()
endforeach()

list(JOIN faults "\n" report)
if(DEFINED EXPECTED)
  file(READ "${EXPECTED}" wanted)
  string(STRIP "${wanted}" wanted)
  if(NOT report STREQUAL wanted)
    message(FATAL_ERROR "found:\n${report}\n\nwanted:\n${wanted}")
  endif()
elseif(faults)
  message(FATAL_ERROR "includes across the layers the wrong way:\n${report}")
endif()
