#!/usr/bin/env bash
# Checks that the engine library exports each C entry point named after it, unmangled.
set -euo pipefail
library=$1
shift
exported=$(nm -D --defined-only "$library" | awk '{print $3}')
missing=0
for name in "$@"; do
  grep -qx "$name" <<<"$exported" || { echo "not exported: $name"; missing=1; }
done
exit $missing
