# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads, so that
# std::thread and std::mutex work) and a static runtime: the programs need no DLL
# besides Windows' own, so they run under Wine as they are.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PULSEWICK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PULSEWICK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PULSEWICK_MINGW}-g++-posix)
set(CMAKE_ASM_COMPILER ${PULSEWICK_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${PULSEWICK_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PULSEWICK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Cross-built programs run under Wine (tests, gtest discovery).
# Debian installs the 64-bit loader outside the search path.
find_program(PULSEWICK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PULSEWICK_WINE64 NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PULSEWICK_WINE64})
