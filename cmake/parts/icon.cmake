# The window icon: tools/iconsynth.cpp draws it at build time, src/icon_png.S builds the
# PNG into the core library. The drawing tool runs during the build, so it is built
# without sanitizers (a ThreadSanitizer binary cannot run everywhere without setarch).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
add_executable(iconsynth tools/iconsynth.cpp)
target_compile_options(iconsynth PRIVATE ${PULSEWICK_WARNINGS} -fno-sanitize=all)
target_link_options(iconsynth PRIVATE -fno-sanitize=all)
target_link_libraries(iconsynth PRIVATE PkgConfig::STB)

set(PULSEWICK_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icon)
set(PULSEWICK_ICON_PNG ${PULSEWICK_ICON_DIR}/pulsewick_icon.png)
add_custom_command(
  OUTPUT ${PULSEWICK_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PULSEWICK_ICON_DIR}
  COMMAND iconsynth ${PULSEWICK_ICON_PNG}
  DEPENDS iconsynth
  COMMENT "Drawing the window icon")
add_custom_target(pulsewick_icon DEPENDS ${PULSEWICK_ICON_PNG})

set(PULSEWICK_ICON_ASM ${CMAKE_SOURCE_DIR}/src/icon_png.S)
target_sources(pulsewick_core PRIVATE ${PULSEWICK_ICON_ASM})
set_source_files_properties(${PULSEWICK_ICON_ASM} PROPERTIES
  OBJECT_DEPENDS ${PULSEWICK_ICON_PNG}
  INCLUDE_DIRECTORIES ${PULSEWICK_ICON_DIR})
add_dependencies(pulsewick_core pulsewick_icon)
