# Cross-builds the Windows program on Debian with mingw-w64 (g++-mingw-w64-x86-64-posix).
# The posix thread model: the win32 one lacks std::thread and std::mutex.
# Tests run under Wine: CTest and gtest_discover_tests start them through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCANNER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCANNER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCANNER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SCANNER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SCANNER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: the C and C++ runtimes and winpthreads are
# linked in, so it imports only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(SCANNER_WINE NAMES wine wine64)
if(SCANNER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCANNER_WINE})
endif()
