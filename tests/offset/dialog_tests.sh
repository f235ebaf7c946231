#!/usr/bin/env bash
# Runs the offset dialog scenarios under Wine in real windows: on $DISPLAY, or on an Xvfb of its own;
# all of them at 96 DPI, and those the host lists as depending on the font's size again at 144 DPI.
# Usage: dialog_tests.sh BUILD_DIR [SCENARIO...]   (all scenarios when none is named)
set -uo pipefail
build=$(cd "${1:?usage: dialog_tests.sh BUILD_DIR [SCENARIO...]}" && pwd)
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../cmake/wine-run
host=$build/offset_dialog_host.exe

# A Wine desktop lives on one X display, so these runs get a prefix and a wineserver of their own:
# a wineserver shared with other tests may already hold a desktop on another display, or on none.
export WINEPREFIX=$build/wine-gui
stop_wine() { wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; }

xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap 'stop_wine; stop_xvfb' EXIT

# Starts Xvfb on the first display number nobody holds; another starter may win a race, so retry.
start_xvfb() {
  local n tries
  for n in $(seq 90 189); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for tries in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    stop_xvfb
    xvfb_pid=
  done
  return 1
}

if [ -z "${DISPLAY:-}" ]; then
  start_xvfb || { echo "no free X display for Xvfb"; exit 1; }
fi
echo "display $DISPLAY, prefix $WINEPREFIX"
# A wineserver left from an earlier run would still serve that run's display.
stop_wine
"$wine_run" --init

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
