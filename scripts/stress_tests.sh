#!/usr/bin/env bash
# stress_tests.sh [--tsan] [N]: runs the tests of an existing sanitizer build N times (3 unless
# given) on a loaded machine: beside them one busy loop per core it may use (nproc, which taskset
# narrows). Each run is ./test.sh's: the tests that run once (build/asan: -LE _peer$), then the
# outside-peer pass (-L _peer$); with --tsan the same for build/tsan with ./test.sh's
# ThreadSanitizer selection. A failure counts even where ./test.sh would give a second run. It
# builds nothing. At the end it prints each test that failed with the number of runs it failed
# in, and ends with 1 if any did. The ctest output of each pass goes to <build>/Testing/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3 tsan=0
for arg in "$@"; do
  case $arg in
    --tsan) tsan=1 ;;
    *[!0-9]* | '') echo "usage: $0 [--tsan] [runs]" >&2; exit 2 ;;
    *) runs=$arg ;;
  esac
done
jobs=$(nproc)
export CORVANE_REQUIRE_PEERS=1
if ((tsan)); then
  dir=build/tsan
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  mapfile -t targets < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' scripts/tsan_targets.txt | grep -v '^$')
  labels=$(IFS='|'; echo "${targets[*]/%_tests/}")
  once=(-L "^($labels)\$") peers=(-L "^($labels)_peer\$")
else
  dir=build/asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  once=(-LE '_peer$') peers=(-L '_peer$')
fi
if [[ ! -f "$dir/CTestTestfile.cmake" ]]; then
  echo "stress_tests.sh: no tests in $dir; build it first (./test.sh builds both trees)" >&2
  exit 1
fi
logs=$dir/Testing/stress
mkdir -p "$logs"

busy=()
stop_busy() {
  ((${#busy[@]})) || return 0
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < jobs; i++)); do
  (while :; do :; done) &
  busy+=($!)
done
echo "== $jobs busy loops (pids ${busy[*]}) beside ctest -j $jobs on $dir"

declare -A failures=()
# pass <name> <run> <ctest selection...>: one ctest pass; each failed test is counted.
pass() {
  local name=$1 run=$2 log=$logs/run$2-$1.log listed=$dir/Testing/Temporary/LastTestsFailed.log rv=0
  shift 2
  rm -f "$listed"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@" >"$log" 2>&1 || rv=1
  echo "   $name: $(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (see $log)")"
  ((rv)) || return 0
  local test found=0
  while IFS= read -r test; do
    test=${test#*:}
    failures[$test]=$((${failures[$test]:-0} + 1))
    found=1
    echo "     failed: $test"
  done < <(cat "$listed" 2>/dev/null || true)
  # ctest failed without naming a test (it could not run at all).
  test="(ctest itself, $name pass)"
  ((found)) || failures[$test]=$((${failures[$test]:-0} + 1))
}

for ((run = 1; run <= runs; run++)); do
  echo "== run $run of $runs, $(uptime)"
  pass once "$run" "${once[@]}"
  pass peers "$run" "${peers[@]}"
done
echo "== after the runs, $(uptime)"
stop_busy
echo "== tests that failed: ${#failures[@]} (in $runs runs)"
for test in "${!failures[@]}"; do
  printf '  %s: failed in %d of %d runs\n' "$test" "${failures[$test]}" "$runs"
done | sort
((${#failures[@]} == 0))
