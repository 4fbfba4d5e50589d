#!/usr/bin/env bash
# deterministic_test.sh RENDERER ART OUT: two runs of the renderer write the same files, byte for
# byte.
set -euo pipefail
renderer=$1 art=$2 out=$3
rm -rf "$out"
mkdir -p "$(dirname "$out")"
"$renderer" "$art" "$out/first"
"$renderer" "$art" "$out/second"
diff -r "$out/first" "$out/second"
count=$(find "$out/first" -type f | wc -l)
((count > 100)) || { echo "only $count pictures written" >&2; exit 1; }
