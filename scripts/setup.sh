#!/usr/bin/env bash
# setup.sh [--without-test-peers]: installs the Debian packages of scripts/packages.txt that are
# missing, then the npm peers the tests run against from their lock files (which needs the npm
# registry, or npm's cache, once); quick when all are there. --without-test-peers leaves the npm
# peers out, for a run of the program alone (./run.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
peers=1
case ${1:-} in
  "") ;;
  --without-test-peers) peers="" ;;
  *) echo "usage: setup.sh [--without-test-peers]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')
# One query for all of them: a query per package made every ./run.sh wait seconds.
declare -A installed=()
while read -r pkg state; do
  [[ "$state" != "install ok installed" ]] || installed[${pkg%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [[ -n "${installed[${pkg%%:*}]:-}" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# npm peers kept with the tests (installed from their lock files, never at test time).
[[ -n "$peers" ]] || exit 0
while IFS= read -r lock; do
  dir=$(dirname "$lock")
  if [[ ! -d "$dir/node_modules" || "$lock" -nt "$dir/node_modules" ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund --silent)
  fi
done < <(find "$here/.." -path "$here/../build" -prune -o -path '*/node_modules' -prune -o -name package-lock.json -print 2>/dev/null)
