# Toolchain for 64-bit Windows with Debian's x86_64 mingw-w64 (posix threads); programs run under
# 64-bit Wine, in a prefix of their own (wine-run64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(vorrel_mingw_triple x86_64-w64-mingw32)
set(vorrel_wine_run ${CMAKE_CURRENT_LIST_DIR}/wine-run64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
