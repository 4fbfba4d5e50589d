#!/bin/bash
# Makes the self-contained Peltrix bundle from a build tree:
#   scripts/make_bundle.sh [--version V] BUILD OUT/Peltrix.app
# builds what the bundle holds in BUILD (Peltrix, libCorvane, PeltrixUpdater; nothing when they
# are up to date), installs them into a temporary folder beside OUT (bin/Peltrix,
# lib/libCorvane.so, libexec/peltrix/PeltrixUpdater, share/...) with the Info.plist the build
# wrote, and renames it into place, so a failure leaves nothing half made and an earlier bundle
# as it was. The Info.plist names the build's version (the CMake project version), or V: the
# bundled programs report the number their bundle's Info.plist names. The bundle lives wherever
# its user can write the parent folder (e.g. ~/.local/opt/), so that the updater can replace it.
set -euo pipefail

refuse() { echo "make_bundle.sh: $*; nothing was written" >&2; exit 1; }
version=""
if [ "${1:-}" = "--version" ]; then
  version="${2:-}"
  shift 2 || true
  [[ "$version" =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,3}$ ]] || refuse "the version must be up to four numbers (4.4.0.0)"
fi
[ $# -eq 2 ] || { echo "usage: $0 [--version V] BUILD OUT/Peltrix.app" >&2; exit 2; }
build="${1%/}"
bundle="${2%/}"
[ "$(basename "$bundle")" = "Peltrix.app" ] || { echo "the bundle must be named Peltrix.app" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || refuse "$build is not a configured build tree"
plist="$build/Info.plist"
[ -f "$plist" ] || refuse "$build has no Info.plist (configure it again)"
parent=$(dirname "$bundle")
[ -d "$parent" ] && [ -w "$parent" ] || refuse "cannot write the folder $parent"
key='<key>CFBundleShortVersionString</key><string>'
built=$(sed -n "s,.*$key\([^<]*\)</string>.*,\1,p" "$plist")
[ -n "$built" ] || refuse "$plist names no version"
version=${version:-$built}

cmake --build "$build" --target Peltrix PeltrixUpdater Corvane >&2 || refuse "the build failed"

staging=$(mktemp -d "$parent/.Peltrix.app.XXXXXX")
trap 'rm -rf "$staging"' EXIT
made="$staging/Peltrix.app"
cmake --install "$build" --prefix "$made" >/dev/null
sed -e "s|\(<key>CFBundleShortVersionString</key><string>\)[^<]*<|\1$version<|" \
  -e "s|\(<key>CFBundleVersion</key><string>\)[^<]*<|\1$version<|" "$plist" >"$made/Info.plist"
for program in bin/Peltrix libexec/peltrix/PeltrixUpdater; do
  [ -x "$made/$program" ] || { echo "make_bundle.sh: the install left out $program" >&2; exit 1; }
done
chmod 0755 "$made"
if [ -e "$bundle" ] || [ -L "$bundle" ]; then mv -T "$bundle" "$staging/earlier"; fi
mv -T "$made" "$bundle"
