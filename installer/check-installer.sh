#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Checks the setup program as a user or an administrator meets it: what a
# silent install leaves on the machine, an upgrade over an older version,
# what a silent uninstall removes and keeps, the pages shown to a user who
# clicks through (their last page starts nothing), and the setup program's
# own version record.
#   check-installer.sh SCENARIO SETUP.EXE VIMB.SCR VIMB.ICO WINE-TEMPLATE
# SCENARIO: version_record, install, upgrade, uninstall or finish_page.
# finish_page uses the tests' recorder, url_recorder.exe beside SETUP.EXE.
# Every scenario that runs Wine does so in throwaway copies of WINE-TEMPLATE
# (a prepared prefix, as scripts/test makes), each with a wineserver of its
# own on the DISPLAY given; the test run's own WINEPREFIX is never touched.
# The upgrade scenario builds an older setup program with makensis from
# vimb.nsi beside this script.
set -euo pipefail

if [[ $# -ne 5 ]]; then
  echo "usage: $0 SCENARIO SETUP.EXE VIMB.SCR VIMB.ICO WINE-TEMPLATE" >&2
  exit 2
fi
scenario=$1
setup=$(realpath "$2")
built_scr=$(realpath "$3")
icon=$(realpath "$4")
template=$(realpath -m "$5")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$here/../scripts/lib/wine.sh"

version=$(exiftool -s3 -FileVersionNumber "$built_scr")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vimb Screensaver'
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
desktop_key='HKCU\Control Panel\Desktop'
settings_key='HKCU\Software\Quendix Software\Vimb Screensaver\Settings'
installed_scr='C:\windows\system32\vimb.scr'

status=0
fail() {
  echo "FAIL [$scenario${row:+, $row}]: $*" >&2
  status=1
}

# Compares a value with what it should be.
expect() {
  local what=$1 got=$2 want=$3
  [[ $got == "$want" ]] || fail "$what is '$got', expected '$want'"
}

# --- Wine -----------------------------------------------------------------

# Makes a fresh copy of the template with a wineserver of its own and exports
# it as WINEPREFIX. Stopped and deleted by end_prefix or at exit.
new_prefix() {
  make_throwaway_prefix "$template"
  export WINEPREFIX=$THROWAWAY_PREFIX
  start_wine_server
}

end_prefix() {
  _discard_prefix "$WINEPREFIX"
}

# Runs a Wine program in the prefix, from the prefix's folder (no reg.exe
# there for `wine reg` to pick up instead of Wine's own). Its output, which
# only Wine's diagnostics would fill, goes to the log.
wine_run() {
  (cd "$WINEPREFIX" && timeout 60 wine "$@") >>"$WINE_LOG" 2>&1 </dev/null
}

# Prints the data of value NAME under KEY as `reg query` shows it (REG_DWORD
# as 0x...); fails when the value is missing. Background programs were started
# by start_wine_server, so nothing keeps this pipe open.
reg_value() {
  local key=$1 name=$2 out line
  out=$(cd "$WINEPREFIX" && wine reg query "$key" /v "$name" 2>>"$WINE_LOG" </dev/null) || return 1
  while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ $line =~ ^\ +"$name"\ +REG_[A-Z_]+\ +(.*)$ ]]; then
      printf '%s\n' "${BASH_REMATCH[1]}"
      return 0
    fi
  done <<<"$out"
  return 1
}

reg_set() {
  wine_run reg add "$1" /v "$2" /t REG_SZ /d "$3" /f
}

unix_path() {
  (cd "$WINEPREFIX" && wine winepath -u "$1" 2>>"$WINE_LOG" </dev/null) | tr -d '\r'
}

# Runs a setup program silently, as an administrator deploys it.
silent_install() {
  local exe=$1 rc=0
  wine_run "$exe" /S || rc=$?
  expect "exit status of $(basename "$exe") /S" "$rc" 0
}

# Uninstalls silently with the command Programs and Features has for that:
# QuietUninstallString. The uninstaller copies itself to the temporary folder
# and lets the copy do the work, so wait for its last step: its folder and the
# company folder above it (empty here) gone.
silent_uninstall() {
  local command program arguments folder rc=0 deadline
  command=$(reg_value "$uninstall_key" QuietUninstallString) || {
    fail "no QuietUninstallString to uninstall with"
    return
  }
  if [[ ! $command =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
    fail "QuietUninstallString is not a quoted program and arguments: $command"
    return
  fi
  program=${BASH_REMATCH[1]}
  read -ra arguments <<<"${BASH_REMATCH[2]}"
  folder=$(unix_path "${program%\\*\\*}")
  wine_run "$program" "${arguments[@]}" || rc=$?
  expect "exit status of the silent uninstaller" "$rc" 0
  deadline=$((SECONDS + 30))
  while [[ -e $folder ]]; do
    if ((SECONDS >= deadline)); then
      fail "$folder is still there 30 s after uninstalling"
      return
    fi
    sleep 0.2
  done
}

# How many uninstall entries are shown as this program.
uninstall_entries() {
  local out
  out=$(cd "$WINEPREFIX" && wine reg query "$uninstall_root" /s 2>>"$WINE_LOG" </dev/null) || true
  tr -d '\r' <<<"$out" | grep -cE '^ +DisplayName +REG_SZ +Vimb Screensaver$' || true
}

# --- What an install leaves ------------------------------------------------

check_installed() {
  local scr_file uninstaller size want_kb
  scr_file=$(unix_path "$installed_scr")
  if ! cmp -s "$scr_file" "$built_scr"; then
    fail "$installed_scr is not the built vimb.scr"
  fi

  expect "SCRNSAVE.EXE" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" "$installed_scr"
  expect "ScreenSaveActive" "$(reg_value "$desktop_key" ScreenSaveActive)" 1

  expect "uninstall entries named Vimb Screensaver" "$(uninstall_entries)" 1
  expect "DisplayName" "$(reg_value "$uninstall_key" DisplayName)" "Vimb Screensaver"
  expect "DisplayVersion" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
  expect "Publisher" "$(reg_value "$uninstall_key" Publisher)" "Quendix Software"
  expect "DisplayIcon" "$(reg_value "$uninstall_key" DisplayIcon)" "$installed_scr"
  expect "NoModify" "$(reg_value "$uninstall_key" NoModify)" 0x1
  expect "NoRepair" "$(reg_value "$uninstall_key" NoRepair)" 0x1

  local uninstall quiet
  uninstall=$(reg_value "$uninstall_key" UninstallString) || true
  quiet=$(reg_value "$uninstall_key" QuietUninstallString) || true
  expect "QuietUninstallString" "$quiet" "$uninstall /S"
  if [[ ! $uninstall =~ ^\"(.+\\uninstall\.exe)\"$ ]]; then
    fail "UninstallString is not a quoted uninstall.exe: $uninstall"
    return
  fi
  uninstaller=$(unix_path "${BASH_REMATCH[1]}")
  if [[ ! -f $uninstaller ]]; then
    fail "the uninstaller $uninstaller does not exist"
    return
  fi

  # Kilobytes of what was installed, rounded up.
  size=$(($(stat -c %s "$scr_file") + $(stat -c %s "$uninstaller")))
  want_kb=$(((size + 1023) / 1024))
  expect "EstimatedSize" "$(reg_value "$uninstall_key" EstimatedSize)" "$(printf '0x%x' "$want_kb")"
}

# Ends a background process of ours that did not end by itself.
kill_process() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Waits up to SECONDS for the background process PID to end with status 0;
# WHAT names it. One that runs on is killed.
expect_ended() {
  local pid=$1 seconds=$2 what=$3 rc=0 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      fail "$what did not end within $seconds s"
      kill_process "$pid"
      return
    fi
    sleep 0.1
  done
  wait "$pid" || rc=$?
  expect "exit status of $what" "$rc" 0
}

# The installed copy runs as Windows starts a screen saver and ends on the
# first key press with exit status 0.
check_installed_saver_runs() {
  local pid deadline
  (cd "$WINEPREFIX" && exec wine "$installed_scr" /s) >>"$WINE_LOG" 2>&1 </dev/null &
  pid=$!
  # Running: a window of this process has the keyboard focus (Wine names the
  # process in each window's _NET_WM_PID).
  deadline=$((SECONDS + 20))
  until [[ $(xdotool getwindowfocus getwindowpid 2>/dev/null) == "$pid" ]]; do
    if ((SECONDS >= deadline)) || ! kill -0 "$pid" 2>/dev/null; then
      fail "the installed vimb.scr /s showed no window with the focus"
      kill_process "$pid"
      return
    fi
    sleep 0.2
  done
  xdotool key space
  expect_ended "$pid" 10 "the installed vimb.scr /s after a key press"
}

# --- Scenarios ---------------------------------------------------------------

scenario_version_record() {
  declare -A want=(
    [FileVersionNumber]=$version
    [ProductVersionNumber]=$version
    [FileVersion]=$version
    [ProductVersion]=$version
    [CompanyName]="Quendix Software"
    [FileDescription]="Vimb Screensaver Setup"
    [ProductName]="Vimb Screensaver"
    [MachineType]=34404 # AMD64: a 64-bit program
    [PEType]=523        # PE32+
  )
  local tag tags=() line
  declare -A got=()
  for tag in "${!want[@]}"; do tags+=("-$tag"); done
  while IFS= read -r line; do
    [[ $line =~ ^([A-Za-z]+):\ ?(.*)$ ]] && got[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  done < <(exiftool -n -S -f "${tags[@]}" "$setup")
  for tag in "${!want[@]}"; do
    expect "$tag" "${got[$tag]-missing}" "${want[$tag]}"
  done
  expect "file name" "$(basename "$setup")" "vimb-$version-setup.exe"

  # The program's icon: one group whose one image is vimb.ico's.
  if ! cmp -s <(wrestool -x --raw --type=3 "$setup") <(tail -c +23 "$icon"); then
    fail "the setup program's icon is not vimb.ico"
  fi
  # Windows asks for elevation before it starts.
  if ! wrestool -x --raw --type=24 --name=1 "$setup" | grep -q 'level="requireAdministrator"'; then
    fail "the manifest does not ask for administrator rights"
  fi
}

scenario_install() {
  new_prefix
  reg_set "$settings_key" Type 1
  silent_install "$setup"
  check_installed
  check_installed_saver_runs
  expect "the user's Type" "$(reg_value "$settings_key" Type)" 1
  end_prefix
}

# An older version (another version number, another file) installed first is
# replaced in place: the new file, the new version, one entry; and it
# uninstalls cleanly afterwards.
scenario_upgrade() {
  local old_dir old_setup
  old_dir=$(mktemp -d)
  add_cleanup "rm -rf $(printf %q "$old_dir")"
  printf 'an older vimb.scr\n' >"$old_dir/vimb.scr"
  old_setup="$old_dir/vimb-1.1.0.0-setup.exe"
  makensis -V2 -WX -NOCD -DVERSION=1.1.0.0 -DSCR="$old_dir/vimb.scr" -DICON="$icon" \
    -DOUTFILE="$old_setup" "$here/vimb.nsi"

  new_prefix
  silent_install "$old_setup"
  expect "DisplayVersion of the older version" "$(reg_value "$uninstall_key" DisplayVersion)" 1.1.0.0
  if ! cmp -s "$(unix_path "$installed_scr")" "$old_dir/vimb.scr"; then
    fail "the older setup program did not install its vimb.scr"
  fi
  silent_install "$setup"
  check_installed
  silent_uninstall
  expect "uninstall entries after uninstalling the upgrade" "$(uninstall_entries)" 0
  if [[ -e $(unix_path "$installed_scr") ]]; then
    fail "vimb.scr is still installed"
  fi
  end_prefix
}

# Before uninstalling, the screen saver the user has chosen (empty: the one
# setup chose, untouched) and what SCRNSAVE.EXE must be after it (empty: no
# value). Windows may write a path in another case or its short form.
uninstall_rows=(
  "ours as setup wrote it||"
  "ours in other spelling|C:\\WINDOWS\\SYSTEM32\\VIMB.SCR|"
  "another saver chosen since|C:\\windows\\system32\\other.scr|C:\\windows\\system32\\other.scr"
)

scenario_uninstall() {
  local entry chosen want got uninstaller
  for entry in "${uninstall_rows[@]}"; do
    IFS='|' read -r row chosen want <<<"$entry"
    new_prefix
    reg_set "$settings_key" Type 1
    silent_install "$setup"
    uninstaller=$(reg_value "$uninstall_key" UninstallString) || true
    uninstaller=$(unix_path "$(tr -d '"' <<<"$uninstaller")")
    if [[ ! -f $(unix_path "$installed_scr") || ! -f $uninstaller ]]; then
      fail "setup left no vimb.scr or no uninstaller to uninstall"
    fi
    if [[ -n $chosen ]]; then
      reg_set "$desktop_key" SCRNSAVE.EXE "$chosen"
    fi

    silent_uninstall

    if [[ -e $(unix_path "$installed_scr") ]]; then
      fail "vimb.scr is still installed"
    fi
    if [[ -e $uninstaller ]]; then
      fail "the uninstaller $uninstaller is still there"
    fi
    if reg_value "$uninstall_key" DisplayName >/dev/null; then
      fail "the uninstall entry is still there"
    fi
    expect "uninstall entries" "$(uninstall_entries)" 0
    got=$(reg_value "$desktop_key" SCRNSAVE.EXE) || got=""
    expect "SCRNSAVE.EXE after uninstalling" "$got" "$want"
    expect "the user's Type" "$(reg_value "$settings_key" Type)" 1
    end_prefix
  done
  row=""
}

# A user clicks through the pages: Install on the first, Finish on the last.
# The setup program runs elevated, so the last page starts nothing: whatever
# it started would run elevated too. Windows' control.exe is replaced by the
# tests' recorder, which notes any start of it.
scenario_finish_page() {
  local pid deadline window recorded
  new_prefix
  cp "$(dirname "$setup")/url_recorder.exe" "$(unix_path 'C:\windows\system32\control.exe')"
  recorded=$(unix_path 'C:\windows\system32\opened-urls.txt')
  # Wine prefers its own control.exe to a file in system32 unless told.
  (cd "$WINEPREFIX" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;control.exe=n" exec wine "$setup") \
    >>"$WINE_LOG" 2>&1 </dev/null &
  pid=$!
  for page in welcome finish; do
    # NSIS adds a blank to the caption after the first page.
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vimb Screensaver Setup ?$' 2>/dev/null | head -n 1) || true
    if [[ -z $window ]]; then
      fail "no setup window on the $page page"
      kill_process "$pid"
      end_prefix
      return
    fi
    # The install between the pages takes a moment; the finish page is
    # there once the file is.
    if [[ $page == finish ]]; then
      deadline=$((SECONDS + 30))
      until [[ -e $(unix_path "$installed_scr") ]] || ((SECONDS >= deadline)); do sleep 0.2; done
      sleep 1
    fi
    xdotool key Return
    sleep 0.5
  done
  expect_ended "$pid" 20 "the setup program after Finish"
  sleep 1
  if [[ -e $recorded ]]; then
    fail "the last page started control.exe (its first argument, then its show command: $(tr -d '\r' <"$recorded"))"
  fi
  check_installed
  end_prefix
}

# Wine scenarios need the display and the prepared template.
needs_wine() {
  : "${DISPLAY:?DISPLAY must name the X display to run Wine on}"
  if ! _prefix_ready "$template"; then
    echo "FAIL: $template is not a prepared Wine prefix (scripts/test makes it)" >&2
    exit 1
  fi
}

row=""
case $scenario in
  version_record) scenario_version_record ;;
  install) needs_wine; scenario_install ;;
  upgrade) needs_wine; scenario_upgrade ;;
  uninstall) needs_wine; scenario_uninstall ;;
  finish_page) needs_wine; scenario_finish_page ;;
  *)
    echo "unknown scenario: $scenario" >&2
    exit 2
    ;;
esac

if ((status == 0)); then
  echo "$scenario: OK"
fi
exit $status
