# shellcheck shell=bash
# Installs the Debian packages the project needs to build, test and run.

# The project's packages, each one checked to exist in Debian 12 (bookworm).
# Only 64-bit Wine is used, so no i386 architecture is needed: Debian's `wine`
# launcher falls back to wine64 when wine32 is absent.
PROJECT_PACKAGES=(
  cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 fonts-wine fonts-dejavu-core
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils
  xserver-xorg-core xserver-xorg-video-dummy
  icoutils libimage-exiftool-perl procps util-linux nsis
  xscreensaver-data-extra
  libx11-dev libxext-dev libxft-dev libxrender-dev libfontconfig-dev pkg-config
  lintian libxml2-utils dpkg-dev fakeroot file libxres-dev man-db binutils
  git osslsigncode openssl faketime diffoscope-minimal locales
  libxrandr-dev libxfixes-dev libxdamage-dev openbox weston xwayland desktop-file-utils
  libwayland-dev libwayland-bin wayland-protocols sway grim wtype swayidle passwd
  libfreetype-dev libxkbcommon-dev libsystemd-dev libxss-dev systemd
  kwin-wayland libkf5service-bin mutter dbus-daemon dbus-user-session
  wayland-utils plasma-wayland-protocols stress-ng python3-dbus python3-gi
  swaylock i3lock
)

_package_installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

# How long to wait for another program (an unattended upgrade, another
# install) to let go of the package manager's lock.
PACKAGE_LOCK_WAIT_SECONDS=${PACKAGE_LOCK_WAIT_SECONDS:-300}

# apt-get with the arguments given; while another program holds one of the
# package manager's locks, says so and tries again, for
# PACKAGE_LOCK_WAIT_SECONDS at most. (apt-get's own DPkg::Lock::Timeout does
# not cover the package lists' lock that `apt-get update` takes.)
_apt_get_when_free() {
  local errors deadline=$((SECONDS + PACKAGE_LOCK_WAIT_SECONDS)) status
  errors=$(mktemp)
  while :; do
    # apt-get's errors go to the terminal and to $errors through a pipe, not
    # a process substitution: the pipeline waits for tee, so the file is
    # whole before grep reads it (bash's `wait` does not wait for a process
    # substitution).
    status=0
    {
      "${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 >&3 3>&- |
        tee "$errors" >&2 3>&-
      status=${PIPESTATUS[0]}
    } 3>&1 || true
    if ((status == 0)) || ! grep -q 'Could not get lock' "$errors"; then
      rm -f "$errors"
      return "$status"
    fi
    if ((SECONDS >= deadline)); then
      echo "The package manager's lock is still held after ${PACKAGE_LOCK_WAIT_SECONDS} s: giving up." >&2
      rm -f "$errors"
      return "$status"
    fi
    echo "Another program holds the package manager's lock: waiting for it" \
      "($((deadline - SECONDS)) s left)..." >&2
    sleep 5
  done
}

ensure_packages() {
  local missing=() pkg sudo=()
  for pkg in "${PROJECT_PACKAGES[@]}"; do
    _package_installed "$pkg" || missing+=("$pkg")
  done
  ((${#missing[@]} == 0)) && return 0

  ((EUID == 0)) || sudo=(sudo)
  echo "Installing missing packages: ${missing[*]}"
  _apt_get_when_free update
  _apt_get_when_free install -y --no-install-recommends "${missing[@]}"
}
