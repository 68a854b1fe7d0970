#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev
  libvlc-dev vlc-plugin-base vlc-plugin-video-output
  libvlc-bin
  libcpp-httplib-dev libgtest-dev libgmock-dev
  ffmpeg sox
  xvfb xauth x11-utils xdotool imagemagick trayer
  pulseaudio pulseaudio-utils libcanberra-dev libcanberra-pulse
  dbus-daemon dbus-bin
  weston qt6-wayland
  fonts-nanum
  chromium
  openssl libssl-dev
  dpkg-dev file lintian desktop-file-utils appstream
  libglib2.0-bin
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
