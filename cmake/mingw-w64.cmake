# Cross build of ltw32.exe for 64-bit Windows with MinGW-w64 (Debian
# g++-mingw-w64-x86-64):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The top-level CMakeLists links the program statically, so it needs no
# libstdc++, libgcc or winpthread DLLs on the target machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LTW_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "MinGW-w64 target triplet")

# Debian ships two thread models of the same compiler; the posix one has the
# complete C++ thread library. Fall back to the plain name elsewhere.
find_program(LTW_MINGW_CXX NAMES ${LTW_MINGW_PREFIX}-g++-posix ${LTW_MINGW_PREFIX}-g++ REQUIRED)
find_program(LTW_MINGW_CC NAMES ${LTW_MINGW_PREFIX}-gcc-posix ${LTW_MINGW_PREFIX}-gcc REQUIRED)
find_program(LTW_MINGW_RC NAMES ${LTW_MINGW_PREFIX}-windres)
set(CMAKE_CXX_COMPILER ${LTW_MINGW_CXX})
set(CMAKE_C_COMPILER ${LTW_MINGW_CC})
if(LTW_MINGW_RC)
  set(CMAKE_RC_COMPILER ${LTW_MINGW_RC})
endif()

# Libraries and headers come from the target's sysroot only; programs run
# during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LTW_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wide-character Win32 API, and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# Lets CMake run cross-built programs (for example from CTest) under Wine.
find_program(LTW_WINE NAMES wine64 wine)
if(LTW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LTW_WINE})
endif()
