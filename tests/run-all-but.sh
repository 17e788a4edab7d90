#!/bin/sh
# run-all-but.sh <Qt test> <function>...: runs every test function of the
# test but the ones named (their own test entry runs those).
test=$1
shift
skipped=$(printf '%s\n' "$@")
# Qt Test ends the process as soon as it has listed the functions, so the
# test's temporary folders are never removed: they go into one of our own.
listing=$(mktemp -d) || exit 1
functions=$(TMPDIR=$listing "$test" -functions | sed 's/()$//' | grep -vxF "$skipped")
listed=$?
rm -rf "$listing"
[ "$listed" -eq 0 ] || exit 1
# shellcheck disable=SC2086 # one function name a word
exec "$test" $functions
