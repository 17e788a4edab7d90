#!/usr/bin/env bash
# Installs the Debian packages Pelorin needs: "build" (the default) what
# building and running it need, "test" that and what its tests need. Skips the
# package manager when everything is there, and refuses, installing nothing,
# any install that would remove a package.
# Usage: scripts/install-deps.sh [build|test]
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio
  libjpeg62-turbo-dev
  libx11-dev libxtst-dev libxcb-shm0-dev libxcb-damage0-dev
  libglib2.0-dev xdg-utils fonts-dejavu-core
)

# A package held at its version ("hold ok installed") is as installed as any.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' ok installed$'
}
on_hold() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^hold ok installed$'
}

# The tests' private sound server installs beside the machine's own: where
# PipeWire serves sound, a PipeWire of the tests' own; elsewhere PulseAudio.
sound_server_packages() {
  if installed pipewire-pulse || installed pipewire-audio; then
    echo pipewire pipewire-pulse wireplumber dbus-daemon
  else
    echo pulseaudio
  fi
}

packages=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
  read -r -a sound_server <<<"$(sound_server_packages)"
  packages+=(
    "${sound_server[@]}" pulseaudio-utils
    xvfb xauth xdotool trayer x11-utils openbox
    gstreamer1.0-tools gstreamer1.0-plugins-base-apps ffmpeg libjpeg-turbo-progs
    desktop-file-utils appstream uidmap e2fsprogs
  )
fi

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_prefix=()
[ "$(id -u)" -ne 0 ] && sudo_prefix=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_prefix[@]}" apt-get update
# Our own refusals, before apt-get's: the real install below would only fail
# with apt's words on a removal (--no-remove) or a held package (-y).
refuse() {
  echo "Not installing: $1" >&2
  [ -z "${2:-}" ] || echo "$2" | sed 's/^/  /' >&2
  echo "Pelorin's set-up never removes a package or changes a held one. Nothing was installed." >&2
  exit 1
}
# apt's reason for a plan it cannot make goes to standard output: the packages
# with unmet dependencies, one a line, each naming the package it needs.
unmet_dependencies() {
  awk '/^The following packages have unmet dependencies:/ { listing = 1; print; next }
       listing && /^ / { print; next }
       { listing = 0 }' <<<"$1"
}
needed_packages() {
  awk '$2 == ":" { print $1 }
       { for (i = 1; i < NF; i++) if ($i ~ /^[A-Za-z-]+:$/) print $(i + 1) }' <<<"$1" | sort -u
}
refuse_unplanned() {
  local unmet held_needed=() package
  unmet=$(unmet_dependencies "$1")
  [ -n "$unmet" ] || refuse "apt-get found no way to install ${missing[*]} (its reason is above)."
  for package in $(needed_packages "$unmet"); do
    on_hold "$package" && held_needed+=("$package")
  done
  [ ${#held_needed[@]} -eq 0 ] \
    || refuse "installing ${missing[*]} needs another version of these held packages: ${held_needed[*]}" "$unmet"
  refuse "apt-get found no way to install ${missing[*]}:" "$unmet"
}
simulation=$(apt-get -s install --no-install-recommends "${missing[@]}") || refuse_unplanned "$simulation"
# With APT::Get::Purge a removal is a "Purg" line.
removed=$(awk '$1 == "Remv" || $1 == "Purg" { print $2 }' <<<"$simulation")
[ -z "$removed" ] || refuse "installing ${missing[*]} would remove these packages:" "$removed"
held=$(awk '/^The following held packages will be changed:/ { listing = 1; next }
            listing && /^  / { for (i = 1; i <= NF; i++) print $i; next }
            { listing = 0 }' <<<"$simulation")
[ -z "$held" ] || refuse "installing ${missing[*]} would change these held packages:" "$held"
"${sudo_prefix[@]}" apt-get install -y --no-remove --no-install-recommends "${missing[@]}"
