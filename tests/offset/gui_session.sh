# Sourced by the dialog tests: a Wine desktop of their own on an X display, $DISPLAY or an Xvfb
# started here, in the prefix $build/wine-gui; set $build and $wine_run (cmake/wine-run or
# wine-run64) before. Ends the Xvfb and the wineserver it started when the script exits.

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
