#!/usr/bin/env bash
# Undoes `cmake --install <build folder>`: removes the files its manifest
# lists, then the folders that install made, each once it is empty. A folder
# that was there before the install, or that holds a file of someone else's,
# stays.
# Usage: scripts/uninstall.sh [build folder]   (build/ by default)
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
manifest=$build/install_manifest.txt
made_folders=$build/install_folders.txt
[ -f "$manifest" ] || { echo "Nothing to uninstall: $manifest is missing." >&2; exit 1; }

# CMake ends the manifest's last line without a newline.
while IFS= read -r file || [ -n "$file" ]; do
  if [ -f "$file" ] || [ -L "$file" ]; then rm -f -- "$file"; fi
done <"$manifest"

if [ ! -f "$made_folders" ]; then
  echo "No note of the folders the install made ($made_folders): they stay." >&2
  exit 0
fi
# Deepest first: a folder comes after every folder below it.
LC_ALL=C sort -r "$made_folders" | while IFS= read -r folder; do
  if [ -d "$folder" ] && [ ! -L "$folder" ] && [ -z "$(ls -A -- "$folder")" ]; then rmdir -- "$folder"; fi
done
rm -f -- "$made_folders"
