#!/usr/bin/env bash
# bench.sh [name_bench ...]: builds in release mode and runs every benchmark (or those named)
# BENCH_RUNS times (default 1) with bench/run_benchmarks.sh: each prints the system's figure
# beside a peer's or the physical limit, scripts/bench_ratios.py their ratios and, over several
# runs, scripts/bench_medians.py their medians. A failing benchmark program does not stop the
# others; the end names each failure, and the status is then 1.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
# The application's benchmarks make widgets and fonts without a display.
export QT_QPA_PLATFORM=offscreen
exec bench/run_benchmarks.sh build/release/bench build/release/bench-results "$@"
