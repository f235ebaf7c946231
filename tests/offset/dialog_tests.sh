#!/usr/bin/env bash
# Runs the offset dialog scenarios under Wine in real windows: on $DISPLAY, or on an Xvfb of its own;
# all of them at 96 DPI, and those the host lists as depending on the font's size again at 144 DPI.
# Usage: dialog_tests.sh [--wine WINE_RUN] BUILD_DIR [SCENARIO...]   (all scenarios when none is named;
# WINE_RUN is cmake/wine-run, or cmake/wine-run64 for a 64-bit build)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../cmake/wine-run
if [ "${1:-}" = "--wine" ]; then
  wine_run=$2
  shift 2
fi
build=$(cd "${1:?usage: dialog_tests.sh [--wine WINE_RUN] BUILD_DIR [SCENARIO...]}" && pwd)
shift
host=$build/offset_dialog_host.exe

source "$here/gui_session.sh"

if [ $# -gt 0 ]; then
  scenarios=("$@")
else
  mapfile -t scenarios < <("$wine_run" "$host" list | tr -d '\r')
fi
[ ${#scenarios[@]} -gt 0 ] || { echo "no scenarios listed by $host"; exit 1; }
# Those whose outcome depends on the size of the font run again at 144 DPI.
mapfile -t high_dpi < <("$wine_run" "$host" list-high-dpi | tr -d '\r')
again=()
for scenario in "${scenarios[@]}"; do
  for name in "${high_dpi[@]}"; do
    [ "$scenario" = "$name" ] && again+=("$scenario")
  done
done

# Wine takes the DPI from the registry when its server starts: set it, then start afresh.
set_dpi() {
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  stop_wine
}

passed=0
failed=0
run_at() {  # DPI, then scenarios
  local dpi=$1 scenario output status
  shift
  set_dpi "$dpi"
  for scenario in "$@"; do
    # The host ends a stuck dialog itself; the timeout only guards against a hung Wine.
    output=$(timeout 120 "$wine_run" "$host" "$scenario" "$dpi" 2>&1)
    status=$?
    printf '%s\n' "$output" | tr -d '\r' | sed "s/^/[$scenario@$dpi] /"
    if [ $status -eq 0 ]; then
      passed=$((passed + 1))
    else
      echo "[$scenario@$dpi] FAILED with exit code $status"
      failed=$((failed + 1))
    fi
  done
}
run_at 96 "${scenarios[@]}"
[ ${#again[@]} -eq 0 ] || run_at 144 "${again[@]}"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
