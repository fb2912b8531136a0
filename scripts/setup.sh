#!/usr/bin/env bash
# Installs the Debian packages Tavrelin needs to build, test and run; only what is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build
  # The checks of scripts/ (function length, the documentation's links, headers alone).
  python3
  # The sanitized test build: Clang, its sanitizer runtimes and lld.
  clang lld libclang-rt-dev
  qt6-base-dev libgl-dev
  # The tests turn Qt's accessibility on, as an assistive tool does, through Qt's platform layer.
  qt6-base-private-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps x11-utils imagemagick fonts-dejavu-core
  # The X11 desktop and its tests: xcb helpers, a window manager, real clients and the tools that drive them.
  libxcb1-dev libxcb-randr0-dev libxcb-res0-dev libxcb-composite0-dev libxcb-keysyms1-dev libxcb-xinput-dev
  libxcb-xfixes0-dev libx11-dev
  # Icons drawn from SVG files of the icon theme; a compositor for the tests and pictures with one.
  libqt6svg6 xcompmgr
  # The pictures of our windows on X (scripts/x11-pictures.sh): a desktop picture and real apps.
  hsetroot lxterminal featherpad
  openbox xterm wmctrl xdotool dbus
  # gdbus sends the launcher-entry signals of the badge tests, well-formed and malformed.
  libglib2.0-bin
  # A system tray started after the app, where the tests find the status item.
  trayer
  # Real apps with desktop entries, whose windows the X11 tests match to their entries.
  mousepad featherpad galculator gpicview gucharmap l3afpad lxterminal mtpaint xarchiver
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
