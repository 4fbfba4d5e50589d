#!/usr/bin/env bash
# make_bundle_licences_test.sh BUILD: the bundle made from BUILD carries no debug information in any of
# its programs and libraries, and a Debian copyright file, under share/licenses/<package>/, for
# every package whose library its programs link (Qt, OpenSSL, FFmpeg, ... and the C library).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$1
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
bundle=$top/Peltrix.app
"$root/scripts/make_bundle.sh" --built "$build" "$bundle" >/dev/null
fail=0
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  elves+=("$file")
  if readelf -S "$file" | grep -q '\.debug_'; then
    echo "FAIL: ${file#"$bundle"/} keeps debug information" >&2
    fail=1
  fi
done < <(find "$bundle" -type f -print0)
((${#elves[@]} >= 3)) || { echo "FAIL: only ${#elves[@]} programs and libraries in the bundle" >&2; exit 1; }
for pkg in libc6 libqt6core6 libssl3; do
  [ -s "$bundle/share/licenses/$pkg/copyright" ] || { echo "FAIL: no licence of $pkg" >&2; fail=1; }
done
# Every linked library's package: one query for all of them, by both the names the loader gives.
# FFmpeg's codec and format libraries are opened at run time, not linked: they and what they
# link are looked up too.
paths=()
for lib in libavcodec libavformat; do
  file=$(readlink -f "$(pkg-config --variable=libdir "$lib")/$lib.so")
  [ -f "$file" ] || { echo "FAIL: no $lib to check" >&2; exit 1; }
  elves+=("$file")
  paths+=("$file")
done
while IFS= read -r lib; do
  paths+=("$lib" "$(readlink -f "$lib")")
done < <(LD_LIBRARY_PATH="$bundle/lib" ldd "${elves[@]}" 2>/dev/null | sed -n 's/.* => \(\/[^ ]*\) (.*/\1/p' | sort -u)
while IFS= read -r line; do
  pkg=${line%%: *}
  pkg=${pkg%%:*}
  grep -qx "$pkg" "$bundle/share/licenses/README" || { echo "FAIL: ${line#*: } ($pkg) has no licence in the bundle" >&2; fail=1; }
done < <(dpkg -S "${paths[@]}" 2>/dev/null || true)
((fail == 0)) || exit 1
echo "PASS: ${#elves[@]} stripped, $(wc -l <"$bundle/share/licenses/README") licences, $(du -sh "$bundle" | cut -f1)"
