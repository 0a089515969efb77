# Cross-building the Windows program on Debian with mingw-w64's GCC, the
# posix thread variant (the win32 one has no std::thread):
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=windows/toolchain-mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RAVINELO_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${RAVINELO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RAVINELO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RAVINELO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RAVINELO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ run-time and winpthreads inside, so
# that they need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run the programs under wine, through a script that gives them
# a private wine prefix in the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
