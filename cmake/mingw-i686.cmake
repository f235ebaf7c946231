# Toolchain for 32-bit Windows with Debian's i686 mingw-w64 (posix threads); programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(vorrel_mingw_triple i686-w64-mingw32)
set(vorrel_wine_run ${CMAKE_CURRENT_LIST_DIR}/wine-run)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
