# shellcheck shell=bash
# What the cost benchmarks share: CPU time read from /proc, a wait for a
# quiet machine, and xmatrix measured as the yardstick. Needs common.sh and,
# set by the caller: CLK_TCK, WINDOW_SECONDS, SETTLE_SECONDS, QUIET_TIMEOUT,
# XMATRIX, OUT_DIR; measure_cpu with a Wine prefix also needs prefix_pids.

die() {
  echo "error: $*" >&2
  exit 1
}

# utime + stime of PID in clock ticks: fields 14 and 15 of /proc/PID/stat,
# counted after the parenthesised name (which may hold spaces).
cpu_ticks() {
  local stat fields
  stat="$(<"/proc/$1/stat")" || return 1
  read -r -a fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# The X server of the exported DISPLAY, from its lock file.
x_server_pid() {
  local pid
  read -r pid <"/tmp/.X${DISPLAY#:}-lock" || return 1
  echo "$pid"
}

# Seconds-bounded wait for a background process to end by itself.
wait_until_gone() {
  local pid=$1 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# CPU ticks the whole machine has spent busy (all but idle and iowait) since
# boot: the first line of /proc/stat, in the same ticks as /proc/PID/stat.
machine_busy_ticks() {
  local fields
  read -r -a fields </proc/stat
  # cpu user nice system idle iowait irq softirq steal ...
  echo $((fields[1] + fields[2] + fields[3] + fields[6] + fields[7] + fields[8]))
}

# Wait (at most QUIET_TIMEOUT seconds) until the machine is quiet: less
# than a twentieth of one core busy over two seconds. A build or test run
# beside the measurement would compete for the cores.
wait_for_quiet() {
  local deadline=$((SECONDS + QUIET_TIMEOUT)) before told=false
  while :; do
    before=$(machine_busy_ticks)
    sleep 2
    (($(machine_busy_ticks) - before < 2 * CLK_TCK / 20)) && return 0
    if ((SECONDS >= deadline)); then
      echo "warning: the machine is still busy after ${QUIET_TIMEOUT} s; measuring anyway" >&2
      return 0
    fi
    $told || echo "Waiting up to ${QUIET_TIMEOUT} s for other processes to go quiet"
    told=true
  done
}

seconds_of() {
  awk -v t="$1" -v hz="$CLK_TCK" 'BEGIN { printf "%.2f", t / hz }'
}

# Measure the CPU time of the processes named by PIDS (and, with a prefix
# given, of the prefix's processes that start meanwhile) over WINDOW_SECONDS.
# Prints one line per process and leaves the sum in MEASURED_TICKS, the
# wall-clock seconds in MEASURED_WALL, each process's ticks in MEASURED_EACH
# and the CPU time of every other process on the machine in OTHER_TICKS.
#   measure_cpu PREFIX_OR_EMPTY PID...
measure_cpu() {
  local prefix=$1 pid ticks start end machine new=()
  shift
  local -A before=() name=()
  start=$EPOCHREALTIME
  machine=$(machine_busy_ticks)
  for pid in "$@"; do
    if ! name[$pid]=$(<"/proc/$pid/comm") || ! before[$pid]=$(cpu_ticks "$pid"); then
      die "process $pid is gone before the measurement"
    fi
  done
  sleep "$WINDOW_SECONDS"
  if [[ -n "$prefix" ]]; then
    for pid in $(prefix_pids "$prefix"); do
      [[ -v "before[$pid]" ]] && continue
      new+=("$pid")
      name[$pid]=$(<"/proc/$pid/comm")
    done
  fi
  MEASURED_TICKS=0
  # Each process's share too, by PID.
  declare -gA MEASURED_EACH=()
  for pid in "$@" "${new[@]}"; do
    ticks=$(cpu_ticks "$pid") || die "process $pid (${name[$pid]}) ended during the measurement"
    [[ -v "before[$pid]" ]] && ticks=$((ticks - before[$pid]))
    MEASURED_TICKS=$((MEASURED_TICKS + ticks))
    # shellcheck disable=SC2034 # read by the caller
    MEASURED_EACH[$pid]=$ticks
    printf '  %-16s pid %-7s %6s s%s\n' "${name[$pid]}" "$pid" "$(seconds_of "$ticks")" \
      "$([[ -v "before[$pid]" ]] || echo '  (started during the window)')"
  done
  end=$EPOCHREALTIME
  machine=$(($(machine_busy_ticks) - machine))
  MEASURED_WALL=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  printf '  %-16s %11s %6s s in %s s\n' total "" "$(seconds_of "$MEASURED_TICKS")" "$MEASURED_WALL"
  # Anything else running meanwhile (a build, tests) competes for the cores.
  OTHER_TICKS=$((machine > MEASURED_TICKS ? machine - MEASURED_TICKS : 0))
  printf '  %-28s %6s s\n' "rest of the machine" "$(seconds_of "$OTHER_TICKS")"
}

# "S s (P % of one core)" for TICKS over WALL seconds.
cpu_text() {
  awk -v t="$1" -v hz="$CLK_TCK" -v w="$2" \
    'BEGIN { printf "%.2f s (%.1f %% of one core)", t / hz, 100 * t / hz / w }'
}

# Measure `xmatrix ARGS...` like the saver, on a display of its own that
# START_DISPLAY makes; leaves the CPU ticks and wall-clock seconds in
# XMATRIX_TICKS and XMATRIX_WALL and saves a picture as $OUT_DIR/PICTURE.png.
#   measure_xmatrix START_DISPLAY PICTURE ARGS...
measure_xmatrix() {
  local start_display=$1 picture=$2 pid x_pid
  shift 2
  stage "xmatrix $* ($start_display): ${WINDOW_SECONDS} s of CPU time"
  "$start_display"
  x_pid=$(x_server_pid)
  wait_for_quiet
  "$XMATRIX" "$@" >"$LOG_DIR/$picture.log" 2>&1 &
  pid=$!
  add_cleanup "_stop_process $pid"
  sleep "$SETTLE_SECONDS"
  measure_cpu "" "$x_pid" "$pid"
  # shellcheck disable=SC2034 # read by the caller
  XMATRIX_TICKS=$MEASURED_TICKS XMATRIX_WALL=$MEASURED_WALL
  other_ticks=$((other_ticks + OTHER_TICKS))
  import -window root "$OUT_DIR/$picture.png"
  kill "$pid"
  wait "$pid" || true
}

# The first's share over the second's, each per second of its own window.
#   ratio TICKS WALL OTHER_TICKS OTHER_WALL
ratio() {
  awk -v a="$1" -v wa="$2" -v b="$3" -v wb="$4" \
    'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", (a / wa) / (b / wb) }'
}
