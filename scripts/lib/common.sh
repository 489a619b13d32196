# shellcheck shell=bash
# Shared helpers for the project's scripts: repository paths, stage banners
# and one cleanup list that runs on every exit (success, failure, Ctrl-C).
# Source it; it sets no shell options of its own.

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="$REPO_ROOT/build"
# shellcheck disable=SC2034 # used by wine.sh
LOG_DIR="$BUILD_DIR/logs"

# Print a banner before each stage, with the seconds spent so far, so a log
# shows where the time went.
stage() {
  printf '\n==> [%4ss] %s\n' "$SECONDS" "$*"
}

# Cleanup commands, run last-registered-first so that what was started last
# (a wineserver) is stopped before what it depends on (its X display).
_CLEANUP_CMDS=()

add_cleanup() {
  _CLEANUP_CMDS+=("$1")
}

_run_cleanups() {
  local rc=$? i
  # Finish cleaning even if Ctrl-C is pressed again meanwhile.
  trap '' INT TERM HUP
  trap - EXIT
  set +e
  for ((i = ${#_CLEANUP_CMDS[@]} - 1; i >= 0; i--)); do
    eval "${_CLEANUP_CMDS[i]}"
  done
  _CLEANUP_CMDS=()
  exit "$rc"
}

trap _run_cleanups EXIT
# A signal becomes an ordinary exit so the EXIT trap does the cleaning.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
