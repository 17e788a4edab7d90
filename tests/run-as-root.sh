#!/usr/bin/env bash
# Runs a test with root's powers in a mount namespace of its own, so that the
# file systems it mounts stay its own. A normal user gets those powers in a
# user namespace, and other users to become (the test's "another user") from
# its subordinate ids in /etc/subuid and /etc/subgid when it has them. Where
# the machine gives a normal user no namespace, the test runs as it is and
# skips, saying why, what it cannot do.
set -euo pipefail

try_in_namespace() {
  if unshare "$@" true 2>/dev/null; then
    exec unshare "$@" "${command[@]}"
  fi
}
command=("$@")

if [ "$(id -u)" -eq 0 ]; then
  try_in_namespace --mount
  exec "${command[@]}"
fi

# "start,count" of the first block of subordinate ids of this user in the file.
subordinate_ids() {
  awk -F: -v name="$(id -un)" -v id="$(id -u)" \
    '($1 == name || $1 == id) && $3 > 0 { print $2 "," $3; exit }' "$1" 2>/dev/null || true
}
namespace=(--user --map-root-user --mount)
users=$(subordinate_ids /etc/subuid)
groups=$(subordinate_ids /etc/subgid)
if [ -n "$users" ] && [ -n "$groups" ] && command -v newuidmap >/dev/null; then
  try_in_namespace "${namespace[@]}" \
    --map-users="${users%,*},1,${users#*,}" --map-groups="${groups%,*},1,${groups#*,}"
fi
try_in_namespace "${namespace[@]}"
exec "${command[@]}"
