#!/usr/bin/env bash
# Installs what is missing, checks the include layers, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test; the test programs of
# scripts/tsan_targets.txt (and only what they need) are built and run again under
# ThreadSanitizer, in two trees (scripts/tsan_trees.sh). Every test runs once and a failure fails:
# those that start an outside peer process (tests/peer_suites.txt, label <library>_peer, the Xvfb
# runs among them) run in a pass of their own after the others. The end of the output names each
# failed test and gives the time of each stage.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# Tests spend much of their time waiting on peers, sockets and timers: on a small machine two per
# core keep the cores busy (every test passes beside twice as many busy processes as cores).
test_jobs=$((jobs <= 4 ? 2 * jobs : jobs + 4))
export CORVANE_REQUIRE_PEERS=1   # a missing outside peer fails its test instead of skipping it

stages=()
resumed_builds=()
failed_tests=()
status=0
# The trees take some 10 GiB; a full disk shows up only as compilers and linkers dying of SIGBUS
# on their mapped files, so the run says how much room it had.
free_gib() { df -Pk . | awk 'NR == 2 { printf "%.1f", $4 / 1048576 }'; }
free_at_start=$(free_gib)
if awk -v f="$free_at_start" 'BEGIN { exit !(f < 15) }'; then
  echo "== warning: $free_at_start GiB free on this disk; the build trees need about 10 GiB"
fi
summary() {
  rm -f "$cpu_file"
  echo
  echo "== stages"
  printf '  %s\n' "${stages[@]}"
  echo "== disk: $free_at_start GiB free at the start, $(free_gib) GiB at the end"
  ((${#resumed_builds[@]} == 0)) || { echo "== builds that stopped and went on: ${#resumed_builds[@]}"; printf '  %s\n' "${resumed_builds[@]}"; }
  ((${#failed_tests[@]} == 0)) || { echo "== tests that failed: ${#failed_tests[@]}"; printf '  %s\n' "${failed_tests[@]}"; }
}
trap summary EXIT

# children_cpu <variable>: sets it to the CPU seconds (user and system) of every finished child
# process so far, from the second line of bash's `times` ("XmY.YYYs XmY.YYYs"). `times` runs in
# this shell, not in a command substitution's, whose children are none of these.
cpu_file=$(mktemp)
children_cpu() {
  times >"$cpu_file"
  printf -v "$1" '%s' "$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$cpu_file")"
}
# stage <name> <command...>: runs the command and notes how long it took; a failure is kept.
stage() {
  local name=$1 start=$SECONDS cpu_start rv=0
  shift
  children_cpu cpu_start
  "$@" || rv=$?
  local cpu_end
  children_cpu cpu_end
  local mark=""
  ((rv == 0)) || mark="  FAILED"
  stages+=("$(printf '%-16s %5d s  %6d CPU s%s' "$name" $((SECONDS - start)) \
    $((cpu_end - cpu_start + stage_cpu)) "$mark")")
  stage_cpu=0
  ((rv == 0)) || status=1
}
# CPU seconds a stage's command spent in a process that is not this shell's child (below).
stage_cpu=0
# Ends the run when a stage has failed that what follows needs.
stop_if_failed() { ((status == 0)) || exit 1; }

# Builds share a compiler cache when ccache is there (scripts/packages.txt installs it), across
# checkouts too: paths under the checkout are hashed relative to it, and not the build folder's.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

build() {  # <build dir> <C compiler> <C++ compiler> <sanitizers> [targets...]
  local dir=$1 cc=$2 cxx=$3 sanitize=$4
  shift 4
  # UndefinedBehaviorSanitizer's check of dynamic types (vptr) only in the units compiled at -O0:
  # in the optimised engine it took a tenth of the tree's compile, up to a third of a unit's.
  local vptr_off="" vptr_on=""
  [[ "$sanitize" != *undefined* ]] || { vptr_off=-fno-sanitize=vptr vptr_on=";-fsanitize=vptr"; }
  # The engine at -O1, as its media code runs hot in the tests, thirty-two of a library's units to
  # a compiled file; the application's own code and the tests' at -O0, which the sanitizers check
  # the same and which compiles in half the time, the tests' sixteen units to a compiled file
  # (BUILD.md). -g1: line tables for the sanitizers' reports, without the local
  # variables' descriptions that make the objects twice as large and their links slower; none
  # for the tests' own units, whose failures name their lines themselves.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
    -DCORVANE_TEST_OPTIMIZE="-O0;-g0$vptr_on" -DPELTRIX_APP_OPTIMIZE="-O0$vptr_on" \
    -DCORVANE_TEST_UNITY_BATCH=16 -DCORVANE_CODE_UNITY_BATCH=32 \
    -DCORVANE_SANITIZE="$sanitize" -DCORVANE_SANITIZE_OPTIONS="$vptr_off" -DCORVANE_WERROR=ON \
    -DCORVANE_PCH=ON "${launcher[@]}" >/dev/null
  local targets=()
  (($# == 0)) || targets=(--target "$@")
  # A build that stops goes on once where it stopped, named at the end; a real error fails again
  # at once. (The silent stops once seen here came from a full disk, which the free-space lines
  # now name.)
  cmake --build "$dir" -j "$jobs" "${targets[@]}" && return 0
  resumed_builds+=("$(basename "$dir")")
  echo "== the $dir build stopped; it goes on once where it stopped"
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# last_failed <build dir>: the names of the tests its last ctest run failed, one a line.
last_failed() { sed 's/^[0-9]*://' "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null; }

# note_failed <build dir>: keeps those names for the summary, as the failures' own output may be
# far above the end of a long log.
note_failed() {
  local failed=()
  mapfile -t failed < <(last_failed "$1")
  # ctest also fails with no failed test, when it could not list or start a test program.
  ((${#failed[@]})) || failed=("ctest itself failed (its errors are above)")
  failed_tests+=("${failed[@]/#/$(basename "$1"): }")
}

# run_tests <build dir> <ctest selection of the tests without peers> <label regex of peer tests>:
# each test runs once; a failed one fails the stage.
run_tests() {
  local dir=$1 once=$2 peers=$3 rv=0
  # shellcheck disable=SC2086  # the selection is two words
  ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 300 $once || { rv=1; note_failed "$dir"; }
  ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 300 -L "$peers" || { rv=1; note_failed "$dir"; }
  return $rv
}

stage set-up scripts/setup.sh
stop_if_failed
stage include-layers python3 scripts/check_includes.py
stage engine-boundary python3 scripts/check_engine_boundary.py

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Clang builds the AddressSanitizer tree in a third of GCC's time; the ThreadSanitizer trees are
# scripts/tsan_trees.sh's.
stage asan-build build build/asan clang clang++ address,undefined
stop_if_failed

# shellcheck source=scripts/tsan_trees.sh
source scripts/tsan_trees.sh
tsan_build() {
  local rv=0
  ((${#tsan_clang[@]} == 0)) || build build/tsan clang clang++ thread "${tsan_clang[@]}" || rv=1
  ((${#tsan_gcc[@]} == 0)) || build build/tsan-gcc gcc g++ thread "${tsan_gcc[@]}" || rv=1
  return $rv
}
tsan_tests() {
  local rv=0 labels
  if ((${#tsan_clang[@]})); then
    labels=$(tsan_labels "${tsan_clang[@]}")
    run_tests build/tsan "-L ^($labels)\$" "^($labels)_peer\$" || rv=1
  fi
  if ((${#tsan_gcc[@]})); then
    labels=$(tsan_labels "${tsan_gcc[@]}")
    run_tests build/tsan-gcc "-L ^($labels)\$" "^($labels)_peer\$" || rv=1
  fi
  return $rv
}
# The ThreadSanitizer build runs while the AddressSanitizer tests do, in the idle scheduling class,
# which takes a core only when no test wants it: the tests leave the cores idle some of the time,
# waiting on peers, timers and windows. Its stage then moves what is left of it back to the normal
# class (on a machine shared with other work it would starve there otherwise), waits for it and
# prints its output. Where a process may not leave the idle class, it runs after the tests as
# before. It is not this shell's child, so that its processor time is not counted in the tests'
# stage: it holds a lock on a file until it ends, and notes its status, its CPU seconds and the
# builds that went on after a stop.
tsan_background=""
tsan_build_beside() {
  chrt --idle 0 chrt --other 0 true >/dev/null 2>&1 || return 0
  tsan_background=$(mktemp -d)
  local dir=$tsan_background lock
  exec {lock}>"$dir/lock"
  flock "$lock"
  ( (
    echo "$BASHPID" >"$dir/pid"
    chrt --idle -p 0 "$BASHPID" >/dev/null || true
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    noted=${#resumed_builds[@]} rv=0 start=$SECONDS cpu_file=$dir/times
    tsan_build >"$dir/log" 2>&1 || rv=$?
    children_cpu cpu
    printf '%s\n' "${resumed_builds[@]:$noted}" >"$dir/resumed_builds"
    echo "$rv $cpu $((SECONDS - start))" >"$dir/status"
  ) & )
  exec {lock}>&-
}
# normal_class <pid>: the process and then its descendants back in the normal scheduling class.
normal_class() {
  chrt --other -a -p 0 "$1" >/dev/null 2>&1 || true
  local child
  for child in $(pgrep -P "$1" || true); do normal_class "$child"; done
}
tsan_build_wait() {
  [[ -n "$tsan_background" ]] || { tsan_build; return; }
  local dir=$tsan_background rv cpu took
  [[ ! -s "$dir/pid" ]] || normal_class "$(<"$dir/pid")"
  flock "$dir/lock" true
  cat "$dir/log"
  read -r rv cpu took <"$dir/status" || { rv=1 cpu=0 took=0; }
  echo "== the ThreadSanitizer build took $took s, beside the AddressSanitizer tests"
  mapfile -t -O ${#resumed_builds[@]} resumed_builds < <(grep . "$dir/resumed_builds" || true)
  stage_cpu=$cpu
  rm -rf "$dir"
  return "$rv"
}
tsan_wanted=$((${#tsan_clang[@]} + ${#tsan_gcc[@]}))
((tsan_wanted == 0)) || tsan_build_beside
stage asan-tests run_tests build/asan "-LE _peer$" '_peer$'

if ((tsan_wanted)); then
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  stage tsan-build tsan_build_wait
  stop_if_failed
  stage tsan-tests tsan_tests
fi
exit $status
