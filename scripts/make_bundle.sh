#!/bin/bash
# Makes the self-contained Peltrix bundle from a build tree:
#   scripts/make_bundle.sh [--version V] [--built] BUILD OUT/Peltrix.app
# builds what the bundle holds in BUILD (Peltrix, libCorvane, PeltrixUpdater; nothing when they
# are up to date; with --built nothing at all, for a test beside others that run the same tree's
# programs), installs them into a temporary folder beside OUT (bin/Peltrix,
# lib/libCorvane.so, libexec/peltrix/PeltrixUpdater, share/...) with the Info.plist the build
# wrote, and renames it into place, so a failure leaves nothing half made and an earlier bundle
# as it was. The Info.plist names the build's version (the CMake project version), or V: the
# bundled programs report the number their bundle's Info.plist names. The programs and libraries
# are stripped of their debug information, and share/licenses/ holds the Debian copyright files
# of the system libraries they link. The bundle lives wherever its user can write the parent
# folder (e.g. ~/.local/opt/), so that the updater can replace it.
set -euo pipefail

refuse() { echo "make_bundle.sh: $*; nothing was written" >&2; exit 1; }
version="" build_first=1
while [ $# -gt 0 ]; do
  case $1 in
    --version)
      version="${2:-}"
      shift 2 || true
      [[ "$version" =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,3}$ ]] || refuse "the version must be up to four numbers (4.4.0.0)"
      ;;
    --built)
      build_first=0
      shift
      ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: $0 [--version V] [--built] BUILD OUT/Peltrix.app" >&2; exit 2; }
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

# The bundle ships what it needs at run time only: the debug information goes (most of its size).
strip_bundle_binaries() {
  local file
  while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      strip --strip-unneeded "$file"
    fi
  done < <(find "$1" -type f -print0)
}

# FFmpeg's libraries that the programs open at their first use instead of linking
# (engine/outside/ffmpeg, the camera's MJPEG decoder): the real files, which ldd of the programs
# does not name.
opened_libraries() {
  local lib file
  for lib in libavcodec libavformat; do
    file=$(readlink -f "$(pkg-config --variable=libdir "$lib")/$lib.so") && [ -f "$file" ] && echo "$file"
  done
}

# The licences of the system libraries the bundle's programs link or open (Qt, FFmpeg, x264,
# faad2, Speex, OpenSSL and what they link in turn), from their Debian copyright files, under
# share/licenses/<package>/copyright, listed in share/licenses/README.
copy_bundle_licences() {
  local bundle=$1 licences=$1/share/licenses
  local -a binaries=() libraries=()
  local file lib pkg
  while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then binaries+=("$file"); fi
  done < <(find "$bundle" -type f -print0)
  ((${#binaries[@]})) || return 0
  while IFS= read -r file; do
    libraries+=("$file")
    binaries+=("$file")
  done < <(opened_libraries)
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

if ((build_first)); then
  cmake --build "$build" --target Peltrix PeltrixUpdater Corvane >&2 || refuse "the build failed"
fi

staging=$(mktemp -d "$parent/.Peltrix.app.XXXXXX")
trap 'rm -rf "$staging"' EXIT
made="$staging/Peltrix.app"
cmake --install "$build" --prefix "$made" >/dev/null || refuse "the install of $build failed (is it built?)"
sed -e "s|\(<key>CFBundleShortVersionString</key><string>\)[^<]*<|\1$version<|" \
  -e "s|\(<key>CFBundleVersion</key><string>\)[^<]*<|\1$version<|" "$plist" >"$made/Info.plist"
for program in bin/Peltrix libexec/peltrix/PeltrixUpdater; do
  [ -x "$made/$program" ] || { echo "make_bundle.sh: the install left out $program" >&2; exit 1; }
done
strip_bundle_binaries "$made"
copy_bundle_licences "$made"
chmod 0755 "$made"
if [ -e "$bundle" ] || [ -L "$bundle" ]; then mv -T "$bundle" "$staging/earlier"; fi
mv -T "$made" "$bundle"
