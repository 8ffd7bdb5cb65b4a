# Dependencies of the Windows cross build.
#
# nlohmann-json and Boost.Lockfree are header-only: their Debian headers serve the cross
# compiler too, through a folder that holds only them (all of /usr/include would put the
# Linux C library's headers before mingw's).
set(PULSEWICK_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${PULSEWICK_HOST_HEADERS})
foreach(dir nlohmann boost)
  if(NOT EXISTS ${PULSEWICK_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${PULSEWICK_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PULSEWICK_HOST_HEADERS})
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${PULSEWICK_HOST_HEADERS})

# GoogleTest from Debian's googletest sources, built with the cross compiler (it names its
# targets GTest::gtest and GTest::gtest_main itself).
set(PULSEWICK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source folder")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${PULSEWICK_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Light optimisation, as the test programs (tests/CMakeLists.txt).
target_compile_options(gtest PRIVATE -Og)
target_compile_options(gtest_main PRIVATE -Og)

# The kit and icon synthesizers and the case table writer run during the build, so they
# must be host programs: those of a native build folder
# (cmake --build build --target kitsynth iconsynth casegen).
set(PULSEWICK_HOST_TOOLS ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "Native build folder that holds kitsynth, iconsynth and casegen")
pulsewick_import_host_tools()
