#!/bin/bash
# Makes the self-contained Peltrix bundle from a build tree:
#   scripts/make_bundle.sh [--version V] BUILD OUT/Peltrix.app
# installs the build into the folder (bin/Peltrix, lib/libCorvane.so, libexec/peltrix/
# PeltrixUpdater, share/...) and writes its Info.plist. The bundle lives wherever its user can
# write the parent folder (e.g. ~/.local/opt/), so that the updater can replace it.
set -euo pipefail

version="4.3.0.0"
if [ "${1:-}" = "--version" ]; then
  version="$2"
  shift 2
fi
[ $# -eq 2 ] || { echo "usage: $0 [--version V] BUILD OUT/Peltrix.app" >&2; exit 2; }
build="$1"
bundle="${2%/}"
[ "$(basename "$bundle")" = "Peltrix.app" ] || { echo "the bundle must be named Peltrix.app" >&2; exit 2; }

rm -rf "$bundle"
mkdir -p "$bundle"
cmake --install "$build" --prefix "$bundle" >/dev/null
cat > "$bundle/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>Peltrix</string>
  <key>CFBundleShortVersionString</key><string>$version</string>
  <key>CFBundleExecutable</key><string>bin/Peltrix</string>
</dict>
</plist>
PLIST
