# The part the mingw-w64 toolchains share (mingw-i686.cmake, mingw-x86_64.cmake): they set
# CMAKE_SYSTEM_PROCESSOR, the compilers' triple in vorrel_mingw_triple and the Wine wrapper in
# vorrel_wine_run, then include this.
set(CMAKE_SYSTEM_NAME Windows)

# Debian's posix-thread flavour of the compilers.
set(CMAKE_C_COMPILER ${vorrel_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vorrel_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${vorrel_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${vorrel_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The binaries must run without any mingw DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest runs every Windows test program through this wrapper under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${vorrel_wine_run})
