# shellcheck shell=bash
# Virtual X displays and Wine prefixes for running the Windows build.
# What this relies on about Debian's Wine, each explained where it is used:
# the fonts of fonts-wine load only once copied into the prefix; without a
# window manager, Managed=N spares a 2 s wait when a captioned window
# closes; there is no Verdana, so DejaVu Sans stands in; Wine's background
# programs inherit stdout and stderr, so they must not be started onto a pipe
# someone reads; and a running prefix stays tied to its X display: one
# display per prefix.

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/xdisplay.sh"

export WINEDEBUG=-all
# No .NET/HTML installer prompts; no menu entries or file associations
# written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Bump when the preparation below changes, so cached prefixes are rebuilt.
WINE_PREFIX_RECIPE=3

WINE_LOG="$LOG_DIR/wine.log"

# Run a Wine command for PREFIX with all its output in the log: Wine's
# background programs inherit stdout/stderr and would keep any pipe open.
# The working directory is the prefix because `wine reg` prefers a reg.exe
# found in the current directory.
_wine_in() {
  local prefix=$1
  shift
  mkdir -p "$LOG_DIR"
  (cd "$prefix" && WINEPREFIX="$prefix" "$@") >>"$WINE_LOG" 2>&1 </dev/null
}

# Give OUTPUT the mode NAME, first defining it from MODELINE (pixel clock and
# timings, as in `xrandr --newmode`) if the server does not know it yet.
_add_output_mode() {
  local output=$1 name=$2
  shift 2
  xrandr --addmode "$output" "$name" 2>/dev/null && return 0
  xrandr --newmode "$name" "$@" && xrandr --addmode "$output" "$name"
}

# Lay out the dummy driver's first two outputs as a 1920x1080 primary monitor
# with a 1280x1024 one to its left. Wine makes the primary's top-left corner
# (0,0), so the left monitor spans (-1280,0)-(0,1024) and the virtual screen
# starts at x -1280.
_lay_out_two_monitors() {
  _add_output_mode DUMMY0 1920x1080 \
    148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync || return 1
  _add_output_mode DUMMY1 1280x1024 \
    108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync || return 1
  xrandr --fb 3200x1080 \
    --output DUMMY0 --mode 1920x1080 --pos 1280x0 --primary \
    --output DUMMY1 --mode 1280x1024 --pos 0x0 || return 1
  [[ "$(xrandr --listmonitors | head -n 1)" == "Monitors: 2" ]]
}

# Start an X display with two monitors on a free display number and export
# DISPLAY: Xvfb gives Wine one monitor only, whatever its screens or RandR
# monitors, so this is Xorg with the dummy video driver (config beside this
# file), laid out with RandR. Xorg takes a -config path outside /etc/X11 from
# root, or from anyone while it is not setuid (no xserver-xorg-legacy). It
# wants a VT: -sharevts vt63 -novtswitch takes a spare one and never switches
# the console.
start_two_monitor_display() {
  local n pid log config
  config="$REPO_ROOT/scripts/lib/xorg-two-monitors.conf"
  mkdir -p "$LOG_DIR"
  for ((n = 90; n < 190; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    log="$LOG_DIR/xorg-$n.log"
    Xorg ":$n" -config "$config" -noreset -nolisten tcp -logfile "$log" \
      -novtswitch -sharevts vt63 >"$LOG_DIR/xorg-$n.out" 2>&1 </dev/null &
    pid=$!
    if _wait_for_display ":$n" "$pid"; then
      if DISPLAY=":$n" _lay_out_two_monitors >>"$LOG_DIR/xorg-$n.out" 2>&1; then
        export DISPLAY=":$n"
        add_cleanup "_stop_process $pid"
        echo "Two-monitor display $DISPLAY (Xorg pid $pid)"
        return 0
      fi
      _stop_process "$pid"
      echo "error: could not lay out two monitors on :$n; see $LOG_DIR/xorg-$n.out" >&2
      return 1
    fi
    _stop_process "$pid"
  done
  echo "error: could not start Xorg; see $LOG_DIR/xorg-*.log and xorg-*.out" >&2
  return 1
}

_prefix_ready() {
  [[ -f "$1/.vimb-prefix" && "$(<"$1/.vimb-prefix")" == "$(_prefix_stamp)" ]]
}

# The stamp names the recipe and the Wine version: an upgraded Wine would
# otherwise update the prefix on every start.
_prefix_stamp() {
  echo "recipe $WINE_PREFIX_RECIPE, $(wine --version 2>/dev/null)"
}

# Kill a prefix's wineserver (and with it every Wine process of the prefix)
# and delete the prefix. Used for throwaway and half-built prefixes.
_discard_prefix() {
  [[ -d "$1" ]] || return 0
  stop_wine_server "$1"
  rm -rf "$1"
}

# Debian's Wine keeps a server's socket in /tmp/NAME/server-DEV-INODE, NAME
# read from the prefix's file `wineserver` (so shared by copies of a
# prefix), and leaves it behind when the server stops. Remove this stopped
# prefix's one; /tmp/NAME stays, as other copies may be using it.
_remove_server_dir() {
  local prefix=$1 name
  [[ -f "$prefix/wineserver" ]] || return 0
  name="$(<"$prefix/wineserver")"
  [[ -n "$name" && "$name" != */* ]] || return 0
  rm -rf "/tmp/$name/$(stat -c 'server-%D' "$prefix")-$(printf '%x' "$(stat -c %i "$prefix")")"
}

_boot_prefix() {
  local prefix=$1 link
  _wine_in "$prefix" wineboot -u

  # Debian's Wine does not load the fonts of fonts-wine from where the
  # package puts them (Tahoma would fall back to Liberation Sans).
  cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  # MS Sans Serif comes twice: bitmap files with sizes up to 17 pixels, and
  # ms_sans_serif.ttf with outlines. Given the bitmap files, Wine blows their
  # largest size up for the banner's 32 pixels (small letters, wide apart),
  # where Windows has a size of that height. Without them the name reaches
  # the outlines, drawn at the size asked for.
  rm -f "$prefix"/drive_c/windows/Fonts/{sserif,ssee,ssef}*.fon

  # A new prefix reports Windows 7; the program needs Windows 10 (1607 on),
  # and the setup program refuses anything older.
  _wine_in "$prefix" wine winecfg /v win10

  # Without a window manager, closing a captioned window otherwise waits 2 s.
  _wine_in "$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f
  # There is no Verdana; DejaVu Sans (fontconfig) stands in under its name.
  _wine_in "$prefix" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v Verdana /t REG_SZ /d 'DejaVu Sans' /f

  # wineboot links Desktop, Documents etc. to $HOME; make them folders of the
  # prefix so programs under test never write into the real home.
  for link in "$prefix"/drive_c/users/*/*; do
    if [[ -L "$link" ]]; then
      rm "$link"
      mkdir "$link"
    fi
  done

  # The registry reaches the disk when the server exits.
  _wine_in "$prefix" wineserver -w
  _remove_server_dir "$prefix"
}

# Make DIR a booted, prepared prefix unless it already is one (cached across
# runs). Built beside DIR and moved into place, under a lock, so an
# interrupted or concurrent run never leaves a half-made prefix at DIR.
prepare_wine_template() {
  local dir lock_fd tmp
  dir="$(realpath -m "$1")"
  _prefix_ready "$dir" && return 0

  mkdir -p "$(dirname "$dir")"
  exec {lock_fd}>"$dir.lock"
  flock "$lock_fd"
  if ! _prefix_ready "$dir"; then
    echo "Preparing Wine prefix $dir (log: $WINE_LOG)"
    tmp="$(mktemp -d "$dir.new.XXXXXX")"
    add_cleanup "_discard_prefix $(printf %q "$tmp")"
    _boot_prefix "$tmp"
    _prefix_stamp >"$tmp/.vimb-prefix"
    _discard_prefix "$dir"
    mv "$tmp" "$dir"
  fi
  exec {lock_fd}>&-
}

# Make DIR a prepared prefix by copying the template (about 1 s) unless it is
# one already. Existing prefixes keep their registry (e.g. saved settings).
prepare_wine_prefix() {
  local dir template=$2
  dir="$(realpath -m "$1")"
  _prefix_ready "$dir" && return 0
  prepare_wine_template "$template"
  _discard_prefix "$dir"
  mkdir -p "$dir"
  cp -a "$template/." "$dir/"
}

# A throwaway copy of TEMPLATE, deleted at exit; prints nothing, sets
# THROWAWAY_PREFIX (not echoed: a $(...) caller could not register cleanup).
make_throwaway_prefix() {
  local template=$1
  mkdir -p "$BUILD_DIR"
  THROWAWAY_PREFIX="$(mktemp -d "$BUILD_DIR/wine-throwaway.XXXXXX")"
  add_cleanup "_discard_prefix $(printf %q "$THROWAWAY_PREFIX")"
  cp -a "$template/." "$THROWAWAY_PREFIX/"
}

# With WINEPREFIX and DISPLAY exported: start a persistent wineserver and
# Wine's background programs, detached from our stdout/stderr, so that later
# Wine processes start fast and a reader of their output (CTest, a pipe)
# does not wait for the background programs. Stopped at exit. Its desktop
# stays on this DISPLAY: use another prefix for another display.
start_wine_server() {
  : "${WINEPREFIX:?start_wine_server needs WINEPREFIX}" "${DISPLAY:?start_wine_server needs DISPLAY}"
  add_cleanup "stop_wine_server $(printf %q "$WINEPREFIX")"
  _wine_in "$WINEPREFIX" wineserver -p
  _wine_in "$WINEPREFIX" wine cmd /c exit
}

# Keep one GUI program alive for the whole test run: otherwise Wine starts and
# stops its desktop process around every test program (about 1.3 s each).
# stop_wine_server ends it with the rest of the prefix.
# It creates a file once Wine's desktop is up; wait for that (a test program
# that started the desktop itself would leave it holding CTest's output pipe).
start_wine_keepalive() {
  local exe ready="$WINEPREFIX/drive_c/vimb-keepalive-ready" i
  exe="$(realpath "$1")"
  rm -f "$ready"
  _wine_in "$WINEPREFIX" wine "$exe" 'C:\vimb-keepalive-ready' &
  for ((i = 0; i < 300; i++)); do
    [[ -e "$ready" ]] && return 0
    sleep 0.1
  done
  echo "error: Wine's desktop did not come up; see $WINE_LOG" >&2
  return 1
}

# End every Wine process of PREFIX and its server; the server writes the
# registry to disk before it exits.
stop_wine_server() {
  [[ -d "$1" ]] || return 0
  _wine_in "$1" wineserver -k || true
  _remove_server_dir "$1"
}
