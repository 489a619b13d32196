#!/bin/bash
# cmake/wine-exec starts a program once more only when Wine never got it
# going: a run that reached the program's own code keeps its status, pass or
# fail, so a failing test is never hidden by a second run. The programs are
# cmd.exe lines; the mark is the one tests/wine/started_marker.cpp leaves.
# Usage: check-wine-exec.sh WINE-EXEC        (under scripts/test's Wine)
set -uo pipefail

wine_exec=$1
failures=0

# Each start of a program appends a line to this file.
count_dir=$(mktemp -d)
trap 'rm -rf "$count_dir"' EXIT
export STARTS="Z:${count_dir//\//\\}\\starts"

# EXPECTED-STATUS EXPECTED-STARTS CMD-LINE: run CMD-LINE through wine-exec.
check() {
  local expected_status=$1 expected_starts=$2 line=$3 output status starts
  rm -f "$count_dir/starts"
  output=$("$wine_exec" cmd /c "echo.>>%STARTS% & $line" 2>&1 </dev/null)
  status=$?
  starts=$(wc -l <"$count_dir/starts" 2>/dev/null || echo 0)
  if ((status != expected_status || starts != expected_starts)); then
    echo "FAIL: '$line': status $status after $starts start(s); expected $expected_status after $expected_starts" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  else
    echo "ok: '$line': status $status after $starts start(s)"
  fi
}

check 0 1 'exit 0'
check 3 1 'type nul > %VIMB_WINE_EXEC_STARTED% & exit 3'
check 3 2 'exit 3'
((failures == 0))
