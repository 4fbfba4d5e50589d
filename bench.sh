#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; each prints the system's figure beside a
# peer's or the physical limit, and scripts/bench_ratios.py prints their ratios.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p build/release/bench-results
BENCH_RUNS=${BENCH_RUNS:-1}
# The application's benchmarks make widgets and fonts without a display.
export QT_QPA_PLATFORM=offscreen
for bin in build/release/bench/*_bench; do
  [[ -x "$bin" ]] || continue
  name=$(basename "$bin")
  [[ $# -eq 0 || " $* " == *" $name "* ]] || continue
  echo "== $name"
  runs=()
  for ((run = 1; run <= BENCH_RUNS; ++run)); do
    out="build/release/bench-results/$name.$run.json"
    if [[ "$name" == *_xvfb_bench ]]; then
      # Shown windows on an X server of their own.
      QT_QPA_PLATFORM=xcb tests/support/qt/xvfb_run.sh "$bin" --benchmark_out="$out" --benchmark_out_format=json
    else
      "$bin" --benchmark_out="$out" --benchmark_out_format=json
    fi
    python3 scripts/bench_ratios.py "$out"
    runs+=("$out")
  done
  # One run can move a figure by half on a shared machine; several give medians with their spread.
  if ((BENCH_RUNS > 1)); then python3 scripts/bench_medians.py "${runs[@]}"; fi
done
