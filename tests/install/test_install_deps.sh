#!/usr/bin/env bash
# Runs scripts/install-deps.sh against stand-ins for dpkg-query, apt-get and
# sudo on PATH, so that what it decides from the package manager's answers is
# checked without touching the machine's packages.
# Usage: test_install_deps.sh <source folder>
set -euo pipefail
script="$1/scripts/install-deps.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# dpkg-query answers from $work/status ("<package> <status>" a line); a
# package not there is installed.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
for package; do :; done
status=
while read -r name rest; do
  [ "$name" = "$package" ] && status=$rest
done <"$WORK/status"
if [ "$status" = "not-installed" ]; then
  echo "dpkg-query: no packages found matching $package" >&2
  exit 1
fi
printf '%s' "${status:-install ok installed}"
EOF
# apt-get logs its arguments, prints $work/simulation for -s (failing when
# $work/simulation-fails exists), and refuses a real install as apt does when
# it would remove or change a held package.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$WORK/apt.log"
case " $* " in
  *" update "*) exit 0 ;;
  *" -s "*)
    cat "$WORK/simulation"
    if [ -e "$WORK/simulation-fails" ]; then
      echo "E: Unable to correct problems, you have held broken packages." >&2
      exit 100
    fi ;;
  *) [ -e "$WORK/install-refused" ] && { echo "E: $(cat "$WORK/install-refused")" >&2; exit 100; }
     exit 0 ;;
esac
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

# run <name> <status lines> <simulation> <apt's refusal of the real install> [plan-fails]
run() {
  name=$1
  rm -f "$work/apt.log" "$work/simulation-fails"
  [ "${5:-}" = plan-fails ] && touch "$work/simulation-fails"
  printf '%s' "$2" >"$work/status"
  printf '%s' "$3" >"$work/simulation"
  if [ -n "$4" ]; then printf '%s' "$4" >"$work/install-refused"; else rm -f "$work/install-refused"; fi
  status=0
  WORK="$work" PATH="$work/bin:$PATH" bash "$script" test >"$work/out" 2>&1 || status=$?
  touch "$work/apt.log"
}
expect() {
  [ "$status" -eq "$1" ] || fail "$name: ended with $status, not $1: $(cat "$work/out")"
  [ -z "$2" ] || grep -qF -- "$2" "$work/out" || fail "$name: said no \"$2\": $(cat "$work/out")"
  if grep -q 'install -y' "$work/apt.log"; then
    [ "$3" = installs ] || fail "$name: ran the install"
  else
    [ "$3" != installs ] || fail "$name: did not run the install"
  fi
}

simulation_of() { printf 'Reading package lists...\n%s\nInst cmake (3.25.1-1 Debian:12/stable [amd64])\n' "$1"; }

# A held package is installed: nothing to do.
run held $'cmake hold ok installed\nffmpeg hold ok installed\n' "" \
  "Held packages were changed and -y was used without --allow-change-held-packages."
expect 0 "" no
[ -s "$work/apt.log" ] && fail "held: asked apt-get: $(cat "$work/apt.log")"

missing=$'cmake not-installed\n'
for line in "Remv pulseaudio [16.1+dfsg1-2+b1]" "Purg pulseaudio [16.1+dfsg1-2+b1]"; do
  run "${line%% *}" "$missing" "$(simulation_of "$line")" \
    "Packages need to be removed but remove is disabled."
  expect 1 "would remove these packages:" no
  grep -qx '  pulseaudio' "$work/out" || fail "$name: did not name pulseaudio: $(cat "$work/out")"
done

run "held changed" "$missing" "$(simulation_of $'The following held packages will be changed:\n  libc6 libc-bin\nThe following NEW packages will be installed:\n  cmake')" \
  "Held packages were changed and -y was used without --allow-change-held-packages."
expect 1 "would change these held packages:" no
grep -qx '  libc-bin' "$work/out" || fail "$name: did not name libc-bin: $(cat "$work/out")"

run "no plan" "$missing" "" "" plan-fails
expect 1 "apt-get found no way to install cmake" no

# apt's reason for a plan it cannot make is on its standard output; the
# script shows it, and names a held package that stands in the way.
unmet=' libgstreamer1.0-dev : Depends: libgstreamer1.0-0 (= 1.22.0-2+deb12u1) but 1.22.0-2 is to be installed'
unplanned=$(printf '%s\n' "Reading package lists..." "Building dependency tree..." "Reading state information..." \
  "You might want to run 'apt --fix-broken install' to correct these." \
  "The following packages have unmet dependencies:" "$unmet")
while IFS='|' read -r case dependency_status said; do
  run "$case" $'libgstreamer1.0-dev not-installed\n'"$dependency_status"$'\n' "$unplanned" "" plan-fails
  expect 1 "$said" no
  grep -qxF "  $unmet" "$work/out" || fail "$name: did not show apt's reason: $(cat "$work/out")"
done <<'EOF'
held dependency|libgstreamer1.0-0 hold ok installed|needs another version of these held packages: libgstreamer1.0-0
dependency not held|libgstreamer1.0-0 install ok installed|apt-get found no way to install libgstreamer1.0-dev:
EOF

run clean "$missing" "$(simulation_of "")" ""
expect 0 "" installs
grep -qx 'install -y --no-remove --no-install-recommends cmake' "$work/apt.log" \
  || fail "clean: installed otherwise: $(cat "$work/apt.log")"

echo "$failures failures"
[ "$failures" -eq 0 ]
