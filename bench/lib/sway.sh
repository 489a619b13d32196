# shellcheck shell=bash
# Headless sway (pixman, with XWayland) for the cost benchmarks, run as a
# user made for the purpose (sway refuses root), and the saver measured on
# it. Needs common.sh and cost.sh, and set by the caller: PROGRAM,
# SETTLE_SECONDS, WINDOW_SECONDS, LOG_DIR, other_ticks.

SWAY_USER=vimb-bench

# sway may linger on SIGTERM once its clients have gone: a second later, SIGKILL.
stop_sway() {
  local i
  kill "$1" 2>/dev/null || return 0
  for ((i = 0; i < 10; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null
  return 0
}

# A command's prefix that runs it as the sway user in its session (setpriv
# and env exec: a background job's $! is the command's own PID), in AS_SWAY.
as_sway_user() {
  AS_SWAY=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --init-groups env -i HOME=/tmp
    PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$sway_dir/run" WAYLAND_DISPLAY=wayland-1
    DISPLAY="${SWAY_DISPLAY:-}")
}

# Starts sway with OUTPUTS headless outputs, each line of CONFIG... added to
# its configuration ("output HEADLESS-1 resolution 1920x1080 position 0 0");
# sets SWAY_PID, SWAY_XWAYLAND_PID, SWAY_DISPLAY, sway_dir and AS_SWAY.
#   start_bench_sway OUTPUTS CONFIG...
start_bench_sway() {
  local outputs=$1 line i
  shift
  id "$SWAY_USER" >/dev/null 2>&1 || useradd -m "$SWAY_USER"
  # The X sockets' folder as the system keeps it: wlroots makes it missing,
  # owned by the sway user, and another user's sway (the tests') then has
  # no XWayland ("not owned by root or us").
  install -d -m 1777 -o root -g root /tmp/.X11-unix
  sway_dir="$(mktemp -d /tmp/vimb-sway-XXXXXX)"
  chmod 755 "$sway_dir"
  install -d -m 700 -o "$SWAY_USER" "$sway_dir/run"
  install -m 755 "$PROGRAM" "$sway_dir/vimb"
  {
    echo "xwayland force"
    for line in "$@"; do echo "$line"; done
    echo "exec sh -c 'echo \$DISPLAY > $sway_dir/run/display'"
  } >"$sway_dir/sway.conf"
  SWAY_DISPLAY=
  as_sway_user
  "${AS_SWAY[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_HEADLESS_OUTPUTS="$outputs" sway -c "$sway_dir/sway.conf" >"$LOG_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  add_cleanup "stop_sway $SWAY_PID; rm -rf '$sway_dir'"
  for ((i = 0; i < 100; i++)); do
    [[ -s "$sway_dir/run/display" ]] && break
    sleep 0.1
  done
  SWAY_DISPLAY="$(<"$sway_dir/run/display")" || die "sway gave no X display; see $LOG_DIR/sway.log"
  as_sway_user
  # wlroots starts Xwayland through a double fork: it is not sway's child.
  # The newest: an earlier sway's may still be on its way out.
  SWAY_XWAYLAND_PID="$(pgrep -n -u "$SWAY_USER" -x Xwayland)" || die "sway started no Xwayland"
  add_cleanup "stop_sway $SWAY_XWAYLAND_PID"
}

# Resident memory of PID in KiB, as /proc/PID/status counts it: the field
# NAME (VmRSS, VmHWM, RssAnon, RssShmem...).
resident_kib() {
  awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"
}

# Measures `vimb ARGS...` in the sway session beside sway and its Xwayland:
# the ticks of each and of all, the wall-clock seconds and the program's
# resident memory at the end of the window (KiB: all, its anonymous and
# shared-memory parts, the peak), in SWAY_RUN.
# shellcheck disable=SC2034 # read by the caller
declare -A SWAY_RUN
measure_on_sway() {
  local key
  wait_for_quiet
  "${AS_SWAY[@]}" "$sway_dir/vimb" "$@" >"$LOG_DIR/vimb-sway.log" 2>&1 &
  VIMB_PID=$!
  add_cleanup "_stop_process $VIMB_PID"
  sleep "$SETTLE_SECONDS"
  measure_cpu "" "$SWAY_PID" "$SWAY_XWAYLAND_PID" "$VIMB_PID"
  SWAY_RUN=([vimb]=${MEASURED_EACH[$VIMB_PID]} [sway]=${MEASURED_EACH[$SWAY_PID]}
    [xwayland]=${MEASURED_EACH[$SWAY_XWAYLAND_PID]} [all]=$MEASURED_TICKS [wall]=$MEASURED_WALL)
  for key in VmRSS RssAnon RssShmem VmHWM; do
    # shellcheck disable=SC2034 # read by the caller
    SWAY_RUN[$key]=$(resident_kib "$VIMB_PID" "$key")
  done
  # shellcheck disable=SC2153 # set by measure_cpu
  other_ticks=$((other_ticks + OTHER_TICKS))
  kill -TERM "$VIMB_PID"
  wait "$VIMB_PID" || true
}

# KiB as MiB, one decimal.
mib() {
  awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}
