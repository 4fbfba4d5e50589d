#!/usr/bin/env bash
# missing_source_test.sh RENDERER ART OUT: a picture name with no source (planted with --require)
# fails the renderer, and its message names the picture.
set -euo pipefail
renderer=$1 art=$2 out=$3
rm -rf "$out"
mkdir -p "$(dirname "$out")"
if "$renderer" "$art" "$out" --require planted-missing-picture 2>"$out.err"; then
  echo "the renderer succeeded without a source for planted-missing-picture" >&2
  exit 1
fi
grep -q '"planted-missing-picture"' "$out.err" || { cat "$out.err" >&2; exit 1; }
# Nothing half made is left behind for the bundle to load.
[[ ! -e "$out" ]] || { echo "the failed run wrote $out" >&2; exit 1; }
