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
  libx11-dev libxft-dev libxrender-dev libfontconfig-dev pkg-config
  lintian libxml2-utils dpkg-dev fakeroot file libxres-dev man-db binutils
  git osslsigncode openssl faketime diffoscope-minimal locales
  libxrandr-dev libxfixes-dev openbox weston xwayland desktop-file-utils
  libwayland-dev libwayland-bin wayland-protocols sway grim wtype swayidle passwd
  libfreetype-dev libxkbcommon-dev libsystemd-dev libxss-dev systemd
  kwin-wayland libkf5service-bin mutter dbus-daemon dbus-user-session
  wayland-utils plasma-wayland-protocols stress-ng python3-dbus python3-gi
)

_package_installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == "install ok installed" ]]
}

ensure_packages() {
  local missing=() pkg sudo=()
  for pkg in "${PROJECT_PACKAGES[@]}"; do
    _package_installed "$pkg" || missing+=("$pkg")
  done
  ((${#missing[@]} == 0)) && return 0

  ((EUID == 0)) || sudo=(sudo)
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}
