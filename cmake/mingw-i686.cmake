# Toolchain for the 32-bit Windows build (kolu32.exe, Kolu.exe) with the mingw-w64 cross compilers.
#
# The posix-thread compilers are used because the win32-thread ones have no std::mutex or
# std::thread. Everything links statically, so the executables need no DLLs beside them.
# Tests run under wine; tests/CMakeLists.txt gives them a wine prefix inside the build tree.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KOLU_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLU_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLU_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLU_MINGW_TRIPLE}-windres)

# Headers and libraries come from the mingw sysroot only; programs (bison, wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KOLU_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(KOLU_WINE wine)
if(KOLU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLU_WINE})
endif()
