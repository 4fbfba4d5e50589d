#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; each prints the system's figure beside a
# peer's or the physical limit, and scripts/bench_ratios.py prints their ratios.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p build/release/bench-results
# The application's benchmarks make widgets and fonts without a display.
export QT_QPA_PLATFORM=offscreen
for bin in build/release/bench/*_bench; do
  [[ -x "$bin" ]] || continue
  name=$(basename "$bin")
  [[ $# -eq 0 || " $* " == *" $name "* ]] || continue
  echo "== $name"
  "$bin" --benchmark_out="build/release/bench-results/$name.json" --benchmark_out_format=json
  python3 scripts/bench_ratios.py "build/release/bench-results/$name.json"
done
