#!/bin/sh
# run-all-but.sh <Qt test> <function>...: runs every test function of the
# test but the ones named (their own test entry runs those).
test=$1
shift
skipped=$(printf '%s\n' "$@")
functions=$("$test" -functions | sed 's/()$//' | grep -vxF "$skipped") || exit 1
# shellcheck disable=SC2086 # one function name a word
exec "$test" $functions
