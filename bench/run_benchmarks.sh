#!/usr/bin/env bash
# run_benchmarks.sh BIN_DIR RESULTS_DIR [name_bench ...]: runs every BIN_DIR/*_bench program (or
# those named) BENCH_RUNS times (default 1), each writing RESULTS_DIR/<name>.<run>.json, and
# prints its ratios (scripts/bench_ratios.py) and, over several runs, their medians
# (scripts/bench_medians.py). A program that fails (an exit status other than 0, a crash, a
# benchmark that reported an error, results it left unfinished or never wrote) does not stop
# the others: the end names each failure, and the status is then 1. bench.sh builds and calls it.
# BENCH_CORES="11,12 13,14" runs as many runs at once as it names core sets, each pinned to one
# set, the programs that took longest last time first (scripts/bench_job_order.py); each
# program's output then comes whole once its last run has ended, each run naming its cores.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(($# >= 2)) || { echo "usage: run_benchmarks.sh BIN_DIR RESULTS_DIR [name_bench ...]" >&2; exit 2; }
bin_dir=$1 results=$2
shift 2
mkdir -p "$results" || exit 1
runs_wanted=${BENCH_RUNS:-1}
[[ "$runs_wanted" =~ ^[1-9][0-9]*$ ]] || { echo "run_benchmarks.sh: BENCH_RUNS must be a count, not '$runs_wanted'" >&2; exit 2; }
state=$(mktemp -d) || exit 1
trap 'rm -rf "$state"' EXIT
programs=()
for bin in "$bin_dir"/*_bench; do
  [[ -x "$bin" ]] || continue
  name=$(basename "$bin")
  [[ $# -eq 0 || " $* " == *" $name "* ]] || continue
  programs+=("$bin")
done

# run_one BIN RUN [CORES]: one run and its ratios on standard output; a failure as a line of
# $state/<name>.<run>.failed.
run_one() {
  local bin=$1 run=$2 name pin=() out rv
  name=$(basename "$bin")
  [[ -n "${3:-}" ]] && pin=(taskset -c "$3")
  out="$results/$name.$run.json"
  rm -f "$out"  # a file left by an earlier run is not this run's result
  rv=0
  if [[ "$name" == *_xvfb_bench ]]; then
    # Shown windows on an X server of their own.
    QT_QPA_PLATFORM=xcb "${pin[@]}" "$root/tests/support/qt/xvfb_run.sh" "$bin" --benchmark_out="$out" --benchmark_out_format=json || rv=$?
  else
    "${pin[@]}" "$bin" --benchmark_out="$out" --benchmark_out_format=json || rv=$?
  fi
  if ((rv != 0)); then
    # Above 128: ended by signal rv - 128 (11 SIGSEGV, 6 SIGABRT).
    echo "$name run $run: exit status $rv" >>"$state/$name.$run.failed"
    echo "== $name run $run: exit status $rv"
  fi
  # What finished is still paired; an errored benchmark or cut or missing results fail the run.
  python3 "$root/scripts/bench_ratios.py" "$out" || echo "$name run $run: failed benchmarks or results (above)" >>"$state/$name.$run.failed"
}

# medians NAME: over several runs, the medians of every figure with their spread (one run can
# move a figure by half on a shared machine).
# (Each run's failures are counted by run_one; the medians leave them out and name them again.)
medians() {
  local runs=() run
  for ((run = 1; run <= runs_wanted; ++run)); do runs+=("$results/$1.$run.json"); done
  if ((runs_wanted > 1)); then python3 "$root/scripts/bench_medians.py" "${runs[@]}" || true; fi
}

read -ra core_sets <<<"${BENCH_CORES:-}"
if ((${#core_sets[@]} == 0)); then
  for bin in "${programs[@]}"; do
    echo "== $(basename "$bin")"
    for ((run = 1; run <= runs_wanted; ++run)); do run_one "$bin" "$run"; done
    medians "$(basename "$bin")"
  done
elif ((${#programs[@]})); then
  # Every run is a job of its own, the longest programs' first, so that the runs of a long
  # program go on several core sets at once and the short ones fill the sets around them.
  mapfile -t jobs < <(python3 "$root/scripts/bench_job_order.py" "$results" "$runs_wanted" "${programs[@]}")
  ((${#jobs[@]} == ${#programs[@]} * runs_wanted)) || { echo "run_benchmarks.sh: no job order" >&2; exit 1; }
  # Each worker takes the next job not yet taken; the counter is held under a lock. A program's
  # output comes whole, in run order, once its last run has ended.
  echo 0 >"$state/next"
  worker() {
    local i job bin run name done_runs r lock
    while :; do
      i=$(flock "$state/next" sh -c 'i=$(cat "$1"); echo $((i + 1)) >"$1"; echo "$i"' sh "$state/next")
      ((i < ${#jobs[@]})) || return 0
      job=${jobs[i]} bin=${job% *} run=${job##* }
      name=$(basename "$bin")
      { echo "-- $name run $run (cores $1)"; run_one "$bin" "$run" "$1"; } >"$state/$name.$run.log" 2>&1
      exec {lock}>>"$state/next"
      flock "$lock"
      done_runs=$(($(cat "$state/$name.done" 2>/dev/null || echo 0) + 1))
      echo "$done_runs" >"$state/$name.done"
      if ((done_runs == runs_wanted)); then
        echo "== $name"
        for ((r = 1; r <= runs_wanted; ++r)); do cat "$state/$name.$r.log"; done
        medians "$name"
      fi
      exec {lock}>&-
    done
  }
  workers=()
  for cores in "${core_sets[@]}"; do
    worker "$cores" &
    workers+=($!)
  done
  wait "${workers[@]}"
fi
failed=()
for bin in "${programs[@]}"; do
  for ((run = 1; run <= runs_wanted; ++run)); do
    f="$state/$(basename "$bin").$run.failed"
    [[ -f "$f" ]] && mapfile -t -O "${#failed[@]}" failed <"$f"
  done
done
if ((${#failed[@]})); then
  echo "== benchmarks that failed: ${#failed[@]}"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "== every benchmark ran to its end"
