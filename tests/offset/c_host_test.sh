#!/usr/bin/env bash
# Lays the Windows build out as the release zip does, builds tests/offset/c_host.c against its
# include/offset.h and lib/liboffset.dll.a alone, and runs it under Wine beside the installed offset.dll.
# Usage: c_host_test.sh BUILD_DIR C_COMPILER CMAKE WINE_RUN
set -euo pipefail
build=$(cd "${1:?usage: c_host_test.sh BUILD_DIR C_COMPILER CMAKE WINE_RUN}" && pwd)
cc=${2:?C compiler}
cmake=${3:?cmake}
wine_run=${4:?wine-run or wine-run64}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(mktemp -d "$build/c-host.XXXXXX")
trap 'rm -rf "$root"' EXIT

"$cmake" --install "$build" --prefix "$root" >/dev/null
# -static would make the linker look for static libraries only, not the import library.
"$cc" -std=c11 -Wall -Wextra -Werror -static-libgcc -o "$root/c_host.exe" "$here/c_host.c" -I"$root/include" \
  -L"$root/lib" -loffset
"$wine_run" "$root/c_host.exe"
