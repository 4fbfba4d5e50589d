#!/usr/bin/env bash
# exports_map_test.sh <cmake> <CorvaneExportsMap.cmake>: the version script is rewritten only when
# the export list's names change, so a configure with nothing changed links nothing again.
set -euo pipefail
cmake=$1 module=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
write() { "$cmake" -DLIST="$dir/exports.txt" -DMAP="$dir/map" -P "$module"; }
printf '# comment\nAlpha\nBeta\n' >"$dir/exports.txt"
write
expected=$'{\n  global:\n    Alpha;\n    Beta;\n  local: *;\n};'
[[ "$(cat "$dir/map")" == "$expected" ]] || { echo "unexpected map:"; cat "$dir/map"; exit 1; }
touch -d '2001-01-01 00:00:00' "$dir/map"
printf '# another comment\nAlpha\nBeta\n' >"$dir/exports.txt"  # the same names
write
[[ "$(stat -c %Y "$dir/map")" == "$(date -d '2001-01-01 00:00:00' +%s)" ]] || { echo "map rewritten unchanged"; exit 1; }
printf 'Alpha\nGamma\n' >"$dir/exports.txt"
write
grep -q 'Gamma;' "$dir/map" || { echo "map not updated"; exit 1; }
[[ "$(stat -c %Y "$dir/map")" != "$(date -d '2001-01-01 00:00:00' +%s)" ]] || { echo "map time unchanged"; exit 1; }
echo "map written only on change"
