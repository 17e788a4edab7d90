#!/usr/bin/env bash
# Installs every Debian package Pelorin needs to build, run and test.
# Skips the package manager entirely when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libx11-dev libxtst-dev libxcb-shm0-dev
  libglib2.0-dev xdg-utils
  xvfb xauth xdotool trayer x11-utils
  pulseaudio pulseaudio-utils
  gstreamer1.0-tools gstreamer1.0-plugins-base-apps ffmpeg
  fonts-dejavu-core desktop-file-utils
  e2fsprogs
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_prefix=()
[ "$(id -u)" -ne 0 ] && sudo_prefix=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_prefix[@]}" apt-get update
"${sudo_prefix[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
