#!/usr/bin/env bash
# Lays the Windows build out as the release zip does and builds tests/offset/key_host.c from that
# folder alone, twice: with mingw-w64 linking -static against lib/liboffset.dll.a, and with the MSVC
# toolchain (clang, lld-link, /safeseh on x86) against lib/offset.lib, with no C runtime. Runs both
# under Wine on a display of their own (gui_session.sh), where they answer the dialog with keys.
# Checks first that offset.h stops a build for any other target.
# Usage: key_host_test.sh BUILD_DIR x86|x64 MINGW_CC CMAKE WINE_RUN CLANG LLD_LINK LLVM_DLLTOOL
set -euo pipefail
usage="usage: key_host_test.sh BUILD_DIR x86|x64 MINGW_CC CMAKE WINE_RUN CLANG LLD_LINK LLVM_DLLTOOL"
build=$(cd "${1:?$usage}" && pwd)
machine=${2:?$usage}
cc=${3:?$usage}
cmake=${4:?$usage}
wine_run=${5:?$usage}
clang=${6:?$usage}
lld_link=${7:?$usage}
dlltool=${8:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(mktemp -d "$build/key-host.XXXXXX")
trap 'rm -rf "$root"' EXIT
zip=$root/zip

"$cmake" --install "$build" --prefix "$zip" >/dev/null

# -static finds only static libraries through -loffset; the import library is named in full.
"$cc" -std=c11 -Wall -Wextra -Werror -static -o "$zip/key_host_mingw.exe" "$here/key_host.c" -I"$zip/include" \
  -L"$zip/lib" -l:liboffset.dll.a

case $machine in
  x86) target=i686-pc-windows-msvc dlltool_machine=i386 safeseh=/safeseh ;;
  x64) target=x86_64-pc-windows-msvc dlltool_machine=i386:x86-64 safeseh= ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
# The header serves x86 and x64 Windows and stops a build for any other target.
for other in aarch64-pc-windows-msvc x86_64-pc-linux-gnu; do
  if message=$(echo '#include "offset.h"' | "$clang" --target=$other -ffreestanding -fsyntax-only -I"$zip/include" \
    -x c - 2>&1) || [[ $message != *"offset.dll is built for x86 and x64 Windows only"* ]]; then
    echo "FAIL - offset.h does not stop a build for $other: $message"
    exit 1
  fi
  echo "ok - offset.h stops a build for $other"
done

# Import libraries of the system functions the host calls, in place of the SDK Debian does not
# have: x86 names carry their __stdcall argument bytes, which -k keeps out of the imported name.
system_library() {  # DLL, then NAME@BYTES...
  local dll=$1 name
  shift
  {
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    for name in "$@"; do
      if [ "$machine" = x86 ]; then echo "  $name"; else echo "  ${name%@*}"; fi
    done
  } >"$root/$dll.def"
  "$dlltool" -m "$dlltool_machine" -k -d "$root/$dll.def" -l "$root/$dll.lib"
}
system_library kernel32 ExitProcess@4 GetStdHandle@4 WriteFile@20 CreateThread@24 WaitForSingleObject@8 \
  CloseHandle@4 Sleep@4 lstrcmpA@8
system_library user32 SetCursorPos@8 GetForegroundWindow@0 GetClassNameA@12 GetDlgItem@8 GetWindowTextA@12 \
  keybd_event@16
"$clang" --target="$target" -std=c11 -O1 -ffreestanding -Wall -Wextra -Werror -c -o "$root/key_host.obj" \
  -I"$zip/include" "$here/key_host.c"
# shellcheck disable=SC2086  # $safeseh is one option or none
"$lld_link" /nologo /entry:Start /subsystem:console /nodefaultlib $safeseh /out:"$zip/key_host_msvc.exe" \
  "$root/key_host.obj" "$zip/lib/offset.lib" "$root/kernel32.lib" "$root/user32.lib"

# The hosts' failures are counted below; the session's own steps may fail harmlessly.
set +e
source "$here/gui_session.sh"
trap 'stop_wine; stop_xvfb; rm -rf "$root"' EXIT
failed=0
for host in key_host_mingw key_host_msvc; do
  # The host ends a dialog that takes no key itself; the timeout only guards against a hung Wine.
  if timeout 120 "$wine_run" "$zip/$host.exe" 2>&1 | tr -d '\r' | sed "s/^/[$host] /"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
    echo "[$host] passed"
  else
    echo "[$host] FAILED"
    failed=1
  fi
done
exit $failed
