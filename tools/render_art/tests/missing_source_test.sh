#!/usr/bin/env bash
# missing_source_test.sh RENDERER ART OUT: a picture name with no source (planted with --require)
# fails the renderer, and its message names the picture; so does a source that does not parse,
# naming the file.
set -euo pipefail
renderer=$1 art=$2 out=$3
rm -rf "$out" "$out.art"
mkdir -p "$(dirname "$out")"
if "$renderer" "$art" "$out" --require planted-missing-picture 2>"$out.err"; then
  echo "the renderer succeeded without a source for planted-missing-picture" >&2
  exit 1
fi
grep -q '"planted-missing-picture"' "$out.err" || { cat "$out.err" >&2; exit 1; }
# Nothing half made is left behind for the bundle to load.
[[ ! -e "$out" ]] || { echo "the failed run wrote $out" >&2; exit 1; }

cp -r "$art" "$out.art"
echo '<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#000" fill="#fff"/>' >"$out.art/symbols/mic.svg"
if "$renderer" "$out.art" "$out" 2>"$out.err"; then
  echo "the renderer succeeded with a broken symbols/mic.svg" >&2
  exit 1
fi
grep -q 'cannot read symbols/mic.svg' "$out.err" || { cat "$out.err" >&2; exit 1; }
[[ ! -e "$out" ]] || { echo "the failed run wrote $out" >&2; exit 1; }
