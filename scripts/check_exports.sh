#!/usr/bin/env bash
# Checks that the engine library exports exactly the names of scripts/exports.txt, unmangled:
# a listed name missing fails, and so does any other exported symbol.
set -euo pipefail
library=$1
list=${2:-$(dirname "$0")/exports.txt}
wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' | sort -u)
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort -u)
missing=$(comm -23 <(echo "$wanted") <(echo "$exported"))
extra=$(comm -13 <(echo "$wanted") <(echo "$exported"))
[[ -z "$missing" ]] || sed 's/^/not exported: /' <<<"$missing"
[[ -z "$extra" ]] || c++filt <<<"$extra" | sed 's/^/exported but not listed: /'
echo "$(grep -c . <<<"$exported") exported, $(grep -c . <<<"$wanted") listed"
[[ -z "$missing" && -z "$extra" ]]
