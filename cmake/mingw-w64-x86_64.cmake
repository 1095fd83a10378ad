# Cross-build for Windows x86-64 with the posix-thread mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
# Prefix of the Windows builds of the third-party libraries (tools/win-deps.sh):
# from the environment at first configure, then from the cache.
if(DEFINED ENV{ZORVO_WIN_PREFIX} AND NOT "$ENV{ZORVO_WIN_PREFIX}" STREQUAL "")
  set(ZORVO_WIN_PREFIX "$ENV{ZORVO_WIN_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORVO_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} ${ZORVO_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# binutils' COFF code is slow on -O0 C++ objects (thousands of COMDAT sections).
set(CMAKE_C_FLAGS_DEBUG_INIT "-Og")
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-Og")
find_program(ZORVO_LLVM_AR NAMES llvm-ar llvm-ar-14)
find_program(ZORVO_LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14)
if(ZORVO_LLVM_AR AND ZORVO_LLVM_RANLIB)
  set(CMAKE_AR ${ZORVO_LLVM_AR} CACHE FILEPATH "")
  set(CMAKE_RANLIB ${ZORVO_LLVM_RANLIB} CACHE FILEPATH "")
endif()
# No runtime DLLs: the .exe imports only system libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
find_program(ZORVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZORVO_WINE)
  # The crash debugger is disabled so a crashing test fails instead of passing.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d ${ZORVO_WINE})
endif()
