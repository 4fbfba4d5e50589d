#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer (Debian's default clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs each for a while on a copy of its seed
# corpus, as many at once as there are cores (taskset narrows them). Prints one line per
# target: runs, executions per second, coverage and whether it found something, with the
# input that did. The engine's log stays in each run's folder, out of the output.
#   scripts/fuzz.sh [--merge] [seconds] [target...]
#     seconds  time per target (default 60)
#     target   names as in fuzz/ without _fuzz (default every target)
#     --merge  afterwards, merge the inputs that raised coverage into fuzz/corpus/
# Exits 1 when a target found something.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/fuzz
runs=$build/runs

merge=0
if [[ ${1:-} == --merge ]]; then
  merge=1
  shift
fi
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
for t in "${targets[@]}"; do
  [[ -f $root/fuzz/${t}_fuzz.cpp ]] || { echo "no fuzz target $t (fuzz/${t}_fuzz.cpp)" >&2; exit 2; }
done
parallel=$(nproc)

mkdir -p "$build"
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
  -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_WERROR=ON \
  -DCORVANE_PCH=ON "${launcher[@]}" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 2; }
build_targets=()
for t in "${targets[@]}"; do build_targets+=("${t}_fuzz"); done
cmake --build "$build" -j "$parallel" --target "${build_targets[@]}" >"$build.build.log" 2>&1 ||
  { grep -E 'error|FAILED' "$build.build.log" | head -40 >&2; echo "build failed: $build.build.log" >&2; exit 2; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets that draw styled text: fontconfig's caches live until exit, so LeakSanitizer gets
# the suppressions of outside libraries their replay tests get (fuzz/CMakeLists.txt).
lsan_suppressed=(anno_layer chat_markup)

# run_target <name>: one libFuzzer run in its own folder; its output goes to log there.
run_target() {
  local t=$1 dir=$runs/$1
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  if [[ -d $root/fuzz/corpus/$t ]]; then cp -r "$root/fuzz/corpus/$t/." "$dir/corpus/"; fi
  # fuzz/<name>.options: the target's own libFuzzer flags, one a line (# starts a comment).
  local options=()
  if [[ -f $root/fuzz/$t.options ]]; then
    mapfile -t options < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$root/fuzz/$t.options" | grep -v '^$' || true)
  fi
  # -close_fd_mask=3 closes the target's own standard output and error (the engine's log);
  # libFuzzer and the sanitizers report on a copy of standard error, into the log.
  local lsan=
  if [[ " ${lsan_suppressed[*]} " == *" $t "* ]]; then lsan=suppressions=$root/tests/support/qt/lsan.supp; fi
  (cd "$dir" && LSAN_OPTIONS=$lsan timeout $((seconds + 300)) "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=30 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/" "${options[@]}" corpus >log 2>&1) || true
}

# report <name>: the target's line, from its log.
report() {
  local t=$1 dir=$runs/$1 log=$runs/$1/log
  local units rate cov finding
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  finding=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | head -1)
  # A finding is a real report in the log (a sanitizer's error, a trap, a time-out, running out
  # of memory), with the input libFuzzer kept for it when it kept one; suppressed leaks are none.
  local what=
  what=$(grep -m1 -oE 'ERROR: [A-Za-z]+: [a-z-]+|runtime error: .*|deadly signal|out-of-memory|timeout after' "$log" || true)
  if [[ -n $what ]]; then
    printf '%-24s runs %10s  execs/s %7s  cov %6s  FINDING %s (%s)\n' "$t" "${units:-?}" "${rate:-?}" \
      "${cov:-?}" "${finding:-no input kept, see $log}" "$what"
    return 1
  fi
  if [[ -z $units || -n $finding ]]; then
    printf '%-24s did not finish: %s\n' "$t" "$log"
    return 1
  fi
  printf '%-24s runs %10s  execs/s %7s  cov %6s  nothing found\n' "$t" "$units" "$rate" "${cov:-?}"
}

for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  run_target "$t" &
done
wait

status=0
for t in "${targets[@]}"; do report "$t" || status=1; done

if ((merge)); then
  for t in "${targets[@]}"; do
    mkdir -p "$root/fuzz/corpus/$t"
    before=$(find "$root/fuzz/corpus/$t" -type f | wc -l)
    (cd "$runs/$t" && "$build/fuzz/${t}_fuzz" -merge=1 -close_fd_mask=3 "$root/fuzz/corpus/$t" corpus \
      >merge.log 2>&1) || { echo "$t: merge failed, see $runs/$t/merge.log"; status=1; continue; }
    after=$(find "$root/fuzz/corpus/$t" -type f | wc -l)
    echo "$t: $((after - before)) inputs merged into fuzz/corpus/$t"
  done
fi
exit "$status"
