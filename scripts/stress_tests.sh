#!/usr/bin/env bash
# stress_tests.sh [--tsan] [--only REGEX] [N]: runs the whole suite of an existing sanitizer
# build N times (3 unless given) on a loaded machine: beside it two busy loops per core it may use (nproc, which
# taskset narrows). Each run is ./test.sh's, as many tests at once: the tests without peers
# (build/asan: -LE _peer$), then the outside-peer pass with the Xvfb runs (-L _peer$); with --tsan
# the same for build/tsan and build/tsan-gcc with ./test.sh's ThreadSanitizer selections. It
# builds nothing. At the end it prints each test that failed with the number of runs it failed
# in and the first lines of its output in its first failed run, and ends with 1 if any failed.
# The ctest output of each pass goes to <build>/Testing/stress/ (and its JUnit file beside it).
# --only narrows each pass to the tests whose names match (ctest -R), to stress one area.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3 tsan=0 only=()
while (($#)); do
  case $1 in
    --tsan) tsan=1 ;;
    --only)
      (($# > 1)) || { echo "usage: $0 [--tsan] [--only REGEX] [runs]" >&2; exit 2; }
      only=(-R "$2")
      shift
      ;;
    *[!0-9]* | '') echo "usage: $0 [--tsan] [--only REGEX] [runs]" >&2; exit 2 ;;
    *) runs=$1 ;;
  esac
  shift
done
jobs=$(nproc)
test_jobs=$((jobs <= 4 ? 2 * jobs : jobs + 4))   # as ./test.sh
export CORVANE_REQUIRE_PEERS=1
# trees: "<build dir> <ctest selection of the tests that run once> <selection of the peer tests>"
trees=()
if ((tsan)); then
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  # shellcheck source=scripts/tsan_trees.sh
  source scripts/tsan_trees.sh
  if ((${#tsan_clang[@]})); then
    labels=$(tsan_labels "${tsan_clang[@]}")
    trees+=("build/tsan|-L ^($labels)\$|-L ^($labels)_peer\$")
  fi
  if ((${#tsan_gcc[@]})); then
    labels=$(tsan_labels "${tsan_gcc[@]}")
    trees+=("build/tsan-gcc|-L ^($labels)\$|-L ^($labels)_peer\$")
  fi
else
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  trees+=("build/asan|-LE _peer\$|-L _peer\$")
fi
for tree in "${trees[@]}"; do
  dir=${tree%%|*}
  if [[ ! -f "$dir/CTestTestfile.cmake" ]]; then
    echo "stress_tests.sh: no tests in $dir; build it first (./test.sh builds every tree)" >&2
    exit 1
  fi
  mkdir -p "$dir/Testing/stress"
done

busy=()
stop_busy() {
  ((${#busy[@]})) || return 0
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < 2 * jobs; i++)); do
  (while :; do :; done) &
  busy+=($!)
done
echo "== ${#busy[@]} busy loops (pids ${busy[*]}) beside ctest -j $test_jobs"

declare -A failures=() first_output=()
# first_lines <JUnit file> <test>: the first lines of the test's output in that pass, from the
# first line that names a failure where one does (a test program's own banner comes first).
first_lines() {
  python3 - "$1" "$2" <<'PY'
import re, sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except (OSError, ET.ParseError) as error:
    print(f"(no output kept: {error})")
    sys.exit(0)
for case in root.iter("testcase"):
    if case.get("name") == sys.argv[2]:
        lines = [line for line in (case.findtext("system-out") or "").splitlines() if line.strip()]
        marks = re.compile(r"fail|error|assert|timeout|sanitizer|caught signal|not found", re.I)
        start = next((i for i, line in enumerate(lines) if marks.search(line)), 0)
        print("\n".join(lines[start:start + 12]) if lines else "(no output)")
        break
else:
    print("(not in the JUnit file)")
PY
}
# pass <build dir> <name> <run> <ctest selection...>: one ctest pass; each failed test is counted.
pass() {
  local dir=$1 name=$2 run=$3 rv=0
  local log=$dir/Testing/stress/run$run-$name.log listed=$dir/Testing/Temporary/LastTestsFailed.log
  local junit=$PWD/$dir/Testing/stress/run$run-$name.xml
  shift 3
  rm -f "$listed"
  ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 300 --output-junit "$junit" "${only[@]}" \
    "$@" >"$log" 2>&1 || rv=1
  echo "   $name: $(grep -E '^[0-9]+% tests passed|^No tests were found' "$log" || echo "no summary (see $log)")"
  ((rv)) || return 0
  local test found=0
  while IFS= read -r test; do
    local key
    key="$(basename "$dir"): ${test#*:}"
    [[ -n "${first_output[$key]:-}" ]] || first_output[$key]="run $run: $(first_lines "$junit" "${test#*:}")"
    test=$key
    failures[$test]=$((${failures[$test]:-0} + 1))
    found=1
    echo "     failed: $test"
  done < <(cat "$listed" 2>/dev/null || true)
  # ctest failed without naming a test (it could not run at all).
  test="(ctest itself, $dir $name pass)"
  ((found)) || failures[$test]=$((${failures[$test]:-0} + 1))
}

for ((run = 1; run <= runs; run++)); do
  echo "== run $run of $runs, $(uptime)"
  for tree in "${trees[@]}"; do
    IFS='|' read -r dir once peers <<<"$tree"
    # shellcheck disable=SC2086  # each selection is two words
    pass "$dir" once "$run" $once
    # shellcheck disable=SC2086
    pass "$dir" peers "$run" $peers
  done
done
echo "== after the runs, $(uptime)"
stop_busy
echo "== tests that failed: ${#failures[@]} (in $runs runs)"
((${#failures[@]} == 0)) || while IFS= read -r test; do
  printf '  %s: failed in %d of %d runs\n' "$test" "${failures[$test]}" "$runs"
  [[ -z "${first_output[$test]:-}" ]] || sed 's/^/      /' <<<"${first_output[$test]}"
done < <(printf '%s\n' "${!failures[@]}" | sort)
((${#failures[@]} == 0))
