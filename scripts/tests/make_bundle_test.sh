#!/usr/bin/env bash
# make_bundle_test.sh: scripts/make_bundle.sh on a small CMake tree of its own, whose targets
# Peltrix, PeltrixUpdater and Corvane write the installed files when built (so a bundle exists
# only when the script built them): a tree never built gives a whole bundle naming the build's
# version, or V with --version, renamed over an earlier one; a failing build, a tree that is not
# one, a folder it may not write (unless root) and a malformed version are refused with nothing written;
# --built builds nothing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
make_bundle=$here/../make_bundle.sh
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/src"
cp "$here/../../app/Info.plist.in" "$work/src/"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Tiny VERSION 4.3.0.0 LANGUAGES NONE)
configure_file(Info.plist.in ${PROJECT_BINARY_DIR}/Info.plist @ONLY)
option(BREAK "a build that fails" OFF)
foreach(name Peltrix PeltrixUpdater libCorvane.so)
  set(command ${CMAKE_COMMAND} -E touch made-${name})
  if(BREAK AND name STREQUAL "PeltrixUpdater")
    set(command false)
  endif()
  add_custom_command(OUTPUT made-${name} COMMAND ${command} COMMAND chmod 755 made-${name})
endforeach()
add_custom_target(Peltrix DEPENDS made-Peltrix)
add_custom_target(PeltrixUpdater DEPENDS made-PeltrixUpdater)
add_custom_target(Corvane DEPENDS made-libCorvane.so)
install(PROGRAMS ${PROJECT_BINARY_DIR}/made-Peltrix DESTINATION bin RENAME Peltrix)
install(PROGRAMS ${PROJECT_BINARY_DIR}/made-PeltrixUpdater DESTINATION libexec/peltrix RENAME PeltrixUpdater)
install(FILES ${PROJECT_BINARY_DIR}/made-libCorvane.so DESTINATION lib RENAME libCorvane.so)
CMAKE
cmake -G Ninja -S "$work/src" -B "$work/build" >/dev/null
cmake -G Ninja -S "$work/src" -B "$work/broken" -DBREAK=ON >/dev/null
version() { sed -n "s,.*<key>$2</key><string>\([^<]*\)<.*,\1,p" "$1/Info.plist"; }

# Built by the script, then stamped, each time whole and renamed into place.
mkdir "$work/opt"
"$make_bundle" "$work/build" "$work/opt/Peltrix.app" 2>"$work/err" || fail "$(cat "$work/err")"
[[ -x "$work/opt/Peltrix.app/bin/Peltrix" && -x "$work/opt/Peltrix.app/libexec/peltrix/PeltrixUpdater" &&
   -f "$work/opt/Peltrix.app/lib/libCorvane.so" ]] || fail "the bundle lacks a part: $(find "$work/opt")"
[[ "$(version "$work/opt/Peltrix.app" CFBundleShortVersionString)" == 4.3.0.0 ]] || fail "not the build's version"
echo earlier >"$work/opt/Peltrix.app/earlier"
"$make_bundle" --version 4.4.0.1 "$work/build" "$work/opt/Peltrix.app" 2>/dev/null
for key in CFBundleShortVersionString CFBundleVersion; do
  [[ "$(version "$work/opt/Peltrix.app" $key)" == 4.4.0.1 ]] || fail "$key is not stamped"
done
[[ "$(version "$work/opt/Peltrix.app" CFBundleExecutable)" == bin/Peltrix ]] || fail "the executable is not named"
[[ ! -e "$work/opt/Peltrix.app/earlier" ]] || fail "the earlier bundle was not replaced whole"
[[ "$(ls -A "$work/opt")" == Peltrix.app ]] || fail "left beside the bundle: $(ls -A "$work/opt")"

# Refusals: nothing written, an earlier bundle kept.
before=$(cd "$work/opt" && find . -printf "%p %s\n" | sort)
mkdir -p "$work/plain" "$work/locked"
chmod a-w "$work/locked"
refused() {
  local out=$1
  shift
  if "$make_bundle" "$@" "$out" 2>"$work/err"; then fail "accepted: $*"; fi
  grep -q "nothing was written" "$work/err" || fail "no reason for: $* ($(cat "$work/err"))"
}
refused "$work/opt/Peltrix.app" "$work/broken"
refused "$work/opt/Peltrix.app" "$work/plain"
# (root writes any folder)
if [[ "$(id -u)" != 0 ]]; then refused "$work/locked/Peltrix.app" "$work/build"; fi
refused "$work/opt/Peltrix.app" --version "4.4</string>" "$work/build"
refused "$work/opt/Peltrix.app" --version 4.4.0.0.1 "$work/build"
# --built bundles what the tree holds and builds nothing: a tree never built is refused, still unbuilt.
cmake -G Ninja -S "$work/src" -B "$work/unbuilt" >/dev/null
refused "$work/opt/Peltrix.app" --built "$work/unbuilt"
[[ ! -e "$work/unbuilt/made-Peltrix" ]] || fail "--built built the tree"
[[ "$(cd "$work/opt" && find . -printf "%p %s\n" | sort)" == "$before" ]] || fail "a refusal changed the folder"
[[ -z "$(ls -A "$work/locked")" ]] || fail "wrote into the locked folder"
"$make_bundle" --built --version 4.4.0.2 "$work/build" "$work/opt/Peltrix.app" 2>"$work/err" || fail "--built: $(cat "$work/err")"
[[ "$(version "$work/opt/Peltrix.app" CFBundleVersion)" == 4.4.0.2 ]] || fail "--built: not stamped"
echo "make_bundle.sh: built, stamped, replaced whole; the refusals wrote nothing; --built built nothing"
