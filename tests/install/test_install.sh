#!/usr/bin/env bash
# Installs the build into a prefix of its own, checks what lands there with
# the desktop's own validators, then starts the installed command and sees it
# load its hook library from its program folder <prefix>/lib/pelorin. Last,
# uninstalls it and checks that the prefix is as it was before.
# Usage: test_install.sh <cmake> <build folder>
set -euo pipefail
cmake=$1
build=$2
uninstall="$(dirname "$0")/../../scripts/uninstall.sh"

work=$(mktemp -d)
program=
# The install writes its manifest and the folders it made into the build
# folder: the user's own, of a real install, are what uninstall it and must
# come back.
manifest="$build/install_manifest.txt"
install_records=("$manifest" "$build/install_folders.txt")
mkdir "$work/users-records"
for record in "${install_records[@]}"; do
  [ -f "$record" ] && cp -p "$record" "$work/users-records/"
done
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  for record in "${install_records[@]}"; do
    saved="$work/users-records/$(basename "$record")"
    if [ -f "$saved" ]; then cp -p "$saved" "$record"; else rm -f "$record"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
install_into() {
  "$cmake" --install "$build" --prefix "$1" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
}
listing() { (cd "$1" && find . | LC_ALL=C sort); }

# The prefix holds the empty shared folders a fresh /usr/local has.
prefix="$work/prefix with blanks"
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/share/applications"
listing "$prefix" >"$work/before"
install_into "$prefix"

folder="$prefix/lib/pelorin"
for file in pelorin libqHook.so Camera.wav HotKey.ini Help/index.htm; do
  [ -f "$folder/$file" ] || fail "$folder/$file is missing"
done
[ -x "$folder/pelorin" ] || fail "the program is not executable"
[ -L "$prefix/bin/pelorin" ] && [ "$(readlink -f "$prefix/bin/pelorin")" = "$(readlink -f "$folder/pelorin")" ] \
  || fail "$prefix/bin/pelorin does not lead to the program"

# A PNG's width and height are the big-endian numbers at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
icons="$prefix/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  icon="$icons/${size}x${size}/apps/pelorin.png"
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
  else
    fail "$icon is missing"
  fi
done
grep -q '<svg' "$icons/scalable/apps/pelorin.svg" 2>/dev/null || fail "no scalable icon"

entry="$prefix/share/applications/org.pelorin.Pelorin.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
grep -qx 'Exec=pelorin' "$entry" && grep -qx 'Icon=pelorin' "$entry" || fail "$entry does not start pelorin with its icon"
appstreamcli validate --no-net "$prefix/share/metainfo/org.pelorin.Pelorin.metainfo.xml" \
  || fail "appstreamcli refused the metainfo"

# The manifest lists every installed file, so that it can uninstall.
while IFS= read -r installed || [ -n "$installed" ]; do
  [ -e "$installed" ] || [ -L "$installed" ] || fail "$installed is in the manifest but not installed"
done <"$manifest"
grep -qx "$prefix/bin/pelorin" "$manifest" || fail "the command is not in the manifest"

# The installed command, run as the menu runs it.
mkdir -m 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen PELORIN_TEST_DEVICES=1 "$prefix/bin/pelorin" &
program=$!
loaded=no
for _ in $(seq 200); do
  if grep -qF "$folder/libqHook.so" "/proc/$program/maps" 2>/dev/null; then
    loaded=yes
    break
  fi
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
[ "$loaded" = yes ] || fail "the installed command did not load $folder/libqHook.so"
kill -TERM "$program" 2>/dev/null || true
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the installed command ended with $status after SIGTERM"

# The installed command's window on an X server: its class is the one the
# menu entry names, so that a task switcher shows the entry's name and icon.
window_class=$(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  PELORIN_TEST_DEVICES=1 "$(dirname "$0")/../run-with-xvfb.sh" bash -c '
    "$1" &
    program=$!
    for _ in $(seq 200); do
      window=$(xdotool search --pid "$program" --onlyvisible 2>/dev/null | head -n 1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] && xprop -id "$window" WM_CLASS
    kill -TERM "$program"
    wait "$program"' _ "$prefix/bin/pelorin" 2>/dev/null) || true
entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$entry_class" ] || fail "$entry names no StartupWMClass"
[ "$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$window_class")" = "$entry_class" ] \
  || fail "the window's class ($window_class) is not the entry's StartupWMClass ($entry_class)"

# An uninstall, after a second install over the first, leaves the prefix as
# it was: the files and folders the install made go, the shared folders that
# were there stay.
uninstalls_back_to() {
  "$uninstall" "$build" || fail "$prefix: the uninstall failed"
  listing "$prefix" | diff "$1" - || fail "$prefix: the uninstall left it otherwise than it should"
}
install_into "$prefix"
uninstalls_back_to "$work/before"

# Where shared folders hold someone else's files, and someone else's file
# lands in a folder the install made, those files and their folders stay.
prefix="$work/shared prefix"
for other in bin/other lib/libother.so share/applications/other.desktop share/metainfo/other.xml \
  share/icons/hicolor/48x48/apps/other.png; do
  mkdir -p "$(dirname "$prefix/$other")"
  echo "someone else's" >"$prefix/$other"
done
listing "$prefix" >"$work/before"
install_into "$prefix"
late=share/icons/hicolor/256x256/apps/late.png
echo "someone else's" >"$prefix/$late"
{ cat "$work/before"; printf './%s\n' "$late" "$(dirname "$late")" "$(dirname "$(dirname "$late")")"; } \
  | LC_ALL=C sort >"$work/expected"
uninstalls_back_to "$work/expected"

echo "$failures failures"
[ "$failures" -eq 0 ]
