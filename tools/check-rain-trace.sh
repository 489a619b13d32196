#!/bin/bash
# Checks what rain-trace prints: its usage errors, its line forms, the glyph
# set chosen by TYPE and that a seed replays the same rain.
set -euo pipefail
trace=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

for args in "" "24 32 0 2" "24 32 0 2 7 9" "x 32 0 2 7" "24 -1 0 2 7" "24 32 0 -2 7" "24 32 0 2 seed" "1000001 32 0 1 1"; do
  status=0
  # shellcheck disable=SC2086
  out=$("$trace" $args 2>/tmp/rain-trace-err.$$) || status=$?
  err=$(cat /tmp/rain-trace-err.$$); rm -f /tmp/rain-trace-err.$$
  [[ $status == 2 ]] || fail "'$args' exited $status, not 2"
  [[ -z $out && $err == usage:* ]] || fail "'$args' printed '$out' / '$err'"
done

# Two columns of two rows: the clear, four drops of three draws, then the ticks.
mapfile -t lines < <("$trace" 24 32 0 3 7)
[[ ${lines[0]} == "fill 0 0 24 32 000000" ]] || fail "first line '${lines[0]}'"
[[ ${lines[13]} == "tick 0" ]] || fail "line 13 '${lines[13]}'"
for i in 1 4 7 10; do
  [[ ${lines[i]} =~ ^rand\ 2\ [01]$ && ${lines[i+1]} =~ ^rand\ 3\ [0-2]$ &&
     ${lines[i+2]} =~ ^rand\ 100\ [0-9]+$ ]] || fail "drop draws at line $i"
done
for line in "${lines[@]:14}"; do
  [[ $line =~ ^(rand\ (3|100)\ [0-9]+|fill\ [0-9]+\ [0-9]+\ [0-9]+\ [0-9]+\ 000000|text\ [0-9]+\ [0-9]+\ [01]\ [0-9A-F]{6}|tick\ [12])$ ]] ||
    fail "unexpected line '$line'"
done

# Only the exact text "1" selects the eleven-candidate set.
[[ $("$trace" 12 16 1 1 5 | grep -c '^rand 11 ') == 2 ]] || fail "TYPE 1 does not pick from 11"
for type in 0 "1 " 01 ""; do
  [[ $("$trace" 12 16 "$type" 1 5 | grep -c '^rand 3 [0-2]$') -ge 2 ]] || fail "TYPE '$type' is not Bits"
  ! "$trace" 12 16 "$type" 1 5 | grep -q '^rand 11 ' || fail "TYPE '$type' picks from 11"
done

# The same seed replays the same rain; another seed does not.
cmp -s <("$trace" 1920 1080 1 20 123) <("$trace" 1920 1080 1 20 123) || fail "seed 123 differs"
! cmp -s <("$trace" 1920 1080 1 20 123) <("$trace" 1920 1080 1 20 124) || fail "seeds 123 and 124 agree"
echo "rain-trace: all checks passed"
