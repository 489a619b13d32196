# shellcheck shell=bash
# Private virtual X displays (Xvfb), for the Windows build under Wine and the
# Linux program alike. Needs common.sh (LOG_DIR, add_cleanup).

# Stop a background process started by this shell and reap it.
_stop_process() {
  kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
  return 0
}

_wait_for_display() {
  local display=$1 pid=$2 i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 1
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Start Xvfb on a free display number and export DISPLAY. A number taken by a
# concurrent run makes Xvfb exit at once; the loop then tries the next one.
start_virtual_display() {
  local n pid log
  mkdir -p "$LOG_DIR"
  for ((n = 90; n < 190; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    log="$LOG_DIR/xvfb-$n.log"
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$log" 2>&1 </dev/null &
    pid=$!
    if _wait_for_display ":$n" "$pid"; then
      export DISPLAY=":$n"
      add_cleanup "_stop_process $pid"
      echo "Virtual display $DISPLAY (Xvfb pid $pid)"
      return 0
    fi
    _stop_process "$pid"
  done
  echo "error: could not start Xvfb; see $LOG_DIR/xvfb-*.log" >&2
  return 1
}

# Start weston, headless, with XWayland: a Wayland desktop of one 1920x1080
# output and an X display for X programs. Exports DISPLAY (XWayland's),
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR (a private folder weston needs), and
# sets WESTON_PID and XWAYLAND_PID. weston names the X display in its log
# once it listens there and starts XWayland on the first X client.
start_xwayland_display() {
  local runtime log i display=
  mkdir -p "$LOG_DIR"
  runtime="$(mktemp -d /tmp/vimb-weston-XXXXXX)"
  log="$LOG_DIR/weston.log"
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --width=1920 --height=1080 \
    --use-pixman --socket=vimb --idle-time=0 --debug --xwayland >"$log" 2>&1 </dev/null &
  WESTON_PID=$!
  add_cleanup "_stop_process $WESTON_PID; rm -rf '$runtime'"
  for ((i = 0; i < 100; i++)); do
    display="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log")"
    [[ -n "$display" ]] && break
    sleep 0.1
  done
  if [[ -z "$display" ]]; then
    echo "error: weston gave no X display; see $log" >&2
    return 1
  fi
  export DISPLAY="$display" WAYLAND_DISPLAY=vimb XDG_RUNTIME_DIR="$runtime"
  # The first client makes weston start XWayland.
  _wait_for_display "$DISPLAY" "$WESTON_PID" || return 1
  XWAYLAND_PID="$(pgrep -P "$WESTON_PID" -x Xwayland)"
  echo "XWayland display $DISPLAY (weston pid $WESTON_PID, Xwayland pid $XWAYLAND_PID)"
}
