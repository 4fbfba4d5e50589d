#!/usr/bin/env bash
# run_benchmarks.sh BIN_DIR RESULTS_DIR [name_bench ...]: runs every BIN_DIR/*_bench program (or
# those named) BENCH_RUNS times (default 1), each writing RESULTS_DIR/<name>.<run>.json, and
# prints its ratios (scripts/bench_ratios.py) and, over several runs, their medians
# (scripts/bench_medians.py). A program that fails (an exit status other than 0, a crash, a
# benchmark that reported an error, results it left unfinished or never wrote) does not stop
# the others: the end names each failure, and the status is then 1. bench.sh builds and calls it.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(($# >= 2)) || { echo "usage: run_benchmarks.sh BIN_DIR RESULTS_DIR [name_bench ...]" >&2; exit 2; }
bin_dir=$1 results=$2
shift 2
mkdir -p "$results" || exit 1
runs_wanted=${BENCH_RUNS:-1}
[[ "$runs_wanted" =~ ^[1-9][0-9]*$ ]] || { echo "run_benchmarks.sh: BENCH_RUNS must be a count, not '$runs_wanted'" >&2; exit 2; }
failed=()
for bin in "$bin_dir"/*_bench; do
  [[ -x "$bin" ]] || continue
  name=$(basename "$bin")
  [[ $# -eq 0 || " $* " == *" $name "* ]] || continue
  echo "== $name"
  runs=()
  for ((run = 1; run <= runs_wanted; ++run)); do
    out="$results/$name.$run.json"
    rm -f "$out"  # a file left by an earlier run is not this run's result
    rv=0
    if [[ "$name" == *_xvfb_bench ]]; then
      # Shown windows on an X server of their own.
      QT_QPA_PLATFORM=xcb "$root/tests/support/qt/xvfb_run.sh" "$bin" --benchmark_out="$out" --benchmark_out_format=json || rv=$?
    else
      "$bin" --benchmark_out="$out" --benchmark_out_format=json || rv=$?
    fi
    if ((rv != 0)); then
      # Above 128: ended by signal rv - 128 (11 SIGSEGV, 6 SIGABRT).
      failed+=("$name run $run: exit status $rv")
      echo "== $name run $run: exit status $rv"
    fi
    # What finished is still paired; an errored benchmark or cut or missing results fail the run.
    python3 "$root/scripts/bench_ratios.py" "$out" || failed+=("$name run $run: failed benchmarks or results (above)")
    runs+=("$out")
  done
  # One run can move a figure by half on a shared machine; several give medians with their spread.
  # (Each run's failures are counted above; the medians leave them out and name them again.)
  if ((runs_wanted > 1)); then python3 "$root/scripts/bench_medians.py" "${runs[@]}" || true; fi
done
if ((${#failed[@]})); then
  echo "== benchmarks that failed: ${#failed[@]}"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "== every benchmark ran to its end"
