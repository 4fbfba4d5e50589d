#!/bin/bash
# Makes the self-contained Peltrix bundle from a build tree:
#   scripts/make_bundle.sh [--version V] BUILD OUT/Peltrix.app
# installs the build into the folder (bin/Peltrix, lib/libCorvane.so, libexec/peltrix/
# PeltrixUpdater, share/...) and writes its Info.plist; the programs and libraries are stripped
# of their debug information, and share/licenses/ holds the Debian copyright files of the system
# libraries they link. The bundle lives wherever its user can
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

# The bundle ships what it needs at run time only: the debug information goes (most of its size).
strip_bundle_binaries() {
  local file
  while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      strip --strip-unneeded "$file"
    fi
  done < <(find "$1" -type f -print0)
}

# The licences of the system libraries the bundle's programs link (Qt, FFmpeg, x264, faad2,
# Speex, OpenSSL and what they link in turn), from their Debian copyright files, under
# share/licenses/<package>/copyright, listed in share/licenses/README.
copy_bundle_licences() {
  local bundle=$1 licences=$1/share/licenses
  local -a binaries=() libraries=()
  local file lib pkg
  while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then binaries+=("$file"); fi
  done < <(find "$bundle" -type f -print0)
  ((${#binaries[@]})) || return 0
  # Every library the dynamic loader resolves, by the path it names and by its real path: Debian
  # registers some under /lib, others under /usr/lib.
  while IFS= read -r lib; do
    libraries+=("$lib" "$(readlink -f "$lib")")
  done < <(LD_LIBRARY_PATH="$bundle/lib" ldd "${binaries[@]}" 2>/dev/null | sed -n 's/.* => \(\/[^ ]*\) (.*/\1/p' | sort -u)
  mkdir -p "$licences"
  : >"$licences/README"
  while IFS= read -r pkg; do
    [ -f "/usr/share/doc/$pkg/copyright" ] || continue
    mkdir -p "$licences/$pkg"
    cp "/usr/share/doc/$pkg/copyright" "$licences/$pkg/copyright"
    echo "$pkg" >>"$licences/README"
  done < <( ((${#libraries[@]})) && dpkg -S "${libraries[@]}" 2>/dev/null | sed -n 's/^\([^:,]*\)\(:[^:]*\)\{0,1\}: .*/\1/p' | sort -u)
}

strip_bundle_binaries "$bundle"
copy_bundle_licences "$bundle"
