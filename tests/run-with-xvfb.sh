#!/bin/sh
# Runs a command under an X server of its own. Xvfb picks a free display
# number itself (-displayfd), so tests started side by side never end up on
# one server, as they could with the number xvfb-run -a guesses from lock
# files; the second test then had the first's server, without its cookie.
# Only this command's clients get in: the cookie is in files of its own.
set -eu
folder=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
cookie=$(mcookie)
: >"$folder/server"
: >"$folder/client"
# The server takes every cookie of its file, whatever display it names.
xauth -q -f "$folder/server" add :0 . "$cookie"
mkfifo "$folder/display"
Xvfb -displayfd 3 -auth "$folder/server" -nolisten tcp -screen 0 1280x1024x24 \
  3>"$folder/display" 2>"$folder/log" &
server=$!
if ! read -r number <"$folder/display"; then
  cat "$folder/log" >&2
  exit 1
fi
export DISPLAY=":$number" XAUTHORITY="$folder/client"
xauth -q add "$DISPLAY" . "$cookie"
status=0
"$@" || status=$?
exit "$status"
