#!/usr/bin/env bash
# setup_test_peers_test.sh: scripts/setup.sh installs an npm test peer whose lock file has no
# node_modules beside it, and with --without-test-peers (as ./run.sh calls it) asks npm nothing,
# so a run of the program works without the npm registry or its cache; an unknown option is
# refused. The set-up runs in a tree of its own with no Debian packages listed and an npm that
# only writes down where and how it was called.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/tree/scripts" "$top/tree/peer" "$top/bin"
cp "$root/scripts/setup.sh" "$top/tree/scripts/"
echo "# none" >"$top/tree/scripts/packages.txt"
echo '{"lockfileVersion": 3}' >"$top/tree/peer/package-lock.json"
printf '#!/bin/sh\necho "$PWD $*" >>"%s/npm.log"\n' "$top" >"$top/bin/npm"
chmod +x "$top/bin/npm"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

PATH=$top/bin:$PATH "$top/tree/scripts/setup.sh" --without-test-peers || fail "the set-up without test peers failed"
[[ ! -e "$top/npm.log" ]] || fail "the set-up without test peers called npm: $(cat "$top/npm.log")"

PATH=$top/bin:$PATH "$top/tree/scripts/setup.sh" || fail "the set-up failed"
grep -qx "$top/tree/peer ci --no-audit --no-fund --silent" "$top/npm.log" ||
  fail "the set-up did not install the peer from its lock file: $(cat "$top/npm.log" 2>/dev/null || echo "npm not called")"

rv=0
out=$(PATH=$top/bin:$PATH "$top/tree/scripts/setup.sh" --without-peers 2>&1) || rv=$?
[[ $rv == 2 && "$out" == *usage* ]] || fail "an unknown option was not refused (status $rv): $out"
echo "PASS"
