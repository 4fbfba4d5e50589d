#!/usr/bin/env bash
# refresh_goldens.sh [ctest regex]: runs the matching application tests (offscreen only, never
# the Xvfb tier) with PELTRIX_UPDATE_GOLDENS=1 in their pinned environment, lists the reference
# images they changed or added, and writes a contact sheet, old beside new, to
# build/test-artifacts/goldens-review.png. Look at it before committing the references.
# The tests must be built (WORKFLOW: the sanitizer build); PELTRIX_GOLDEN_BUILD names another
# build folder than build/asan.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PELTRIX_GOLDEN_BUILD:-build/asan}
regex=${1:-.}
if [[ ! -f "$build/CTestTestfile.cmake" ]]; then
  echo "refresh_goldens.sh: no tests in $build; configure and build the tests first" >&2
  exit 1
fi
before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT
list_goldens() { find app tools tests -path '*/golden/*.png' -type f 2>/dev/null | sort; }
while read -r file; do
  mkdir -p "$before/$(dirname "$file")"
  cp "$file" "$before/$file"
done < <(list_goldens)

rv=0
PELTRIX_UPDATE_GOLDENS=1 ctest --test-dir "$build" -R "$regex" -L gui -LE xvfb --output-on-failure || rv=$?

sheet=()
changes=0
mkdir -p "$before/none"
convert -size 64x64 xc:white -gravity center -annotate 0 "none" "$before/none/none.png"
while read -r file; do
  if [[ ! -f "$before/$file" ]]; then
    echo "added:   $file"
    sheet+=("$before/none/none.png" "$file")
  elif ! cmp -s "$before/$file" "$file"; then
    echo "changed: $file"
    sheet+=("$before/$file" "$file")
  else
    continue
  fi
  changes=$((changes + 1))
done < <(list_goldens)

if ((changes == 0)); then
  echo "no reference image changed"
else
  mkdir -p build/test-artifacts
  montage -label '%d/%f' "${sheet[@]}" -tile 2x -geometry +6+6 -background '#d0d0d0' \
    build/test-artifacts/goldens-review.png
  echo "$changes reference image(s) changed; old beside new: build/test-artifacts/goldens-review.png"
fi
exit "$rv"
