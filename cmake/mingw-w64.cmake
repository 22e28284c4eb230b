# Cross-builds skry.exe and its tests for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64). The posix flavour of the compiler is used: its thread model is the one
# GoogleTest needs. Everything is linked statically, so the .exe needs no MinGW DLLs beside it.
# The tests run under Wine (package wine) through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKRY_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKRY_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKRY_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SKRY_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SKRY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine's own diagnostics would mix into the output the tests compare.
find_program(SKRY_WINE wine)
if(SKRY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${SKRY_WINE})
endif()
