#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Thread-heavy tests listed in scripts/tsan_targets.txt run again under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=$(nproc)
export CORVANE_REQUIRE_PEERS=1   # a missing outside peer fails its test instead of skipping it

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCORVANE_SANITIZE=address,undefined -DCORVANE_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2

mapfile -t tsan_targets < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' scripts/tsan_targets.txt 2>/dev/null | grep -v '^$' || true)
if ((${#tsan_targets[@]})); then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCORVANE_SANITIZE=thread -DCORVANE_WERROR=ON >/dev/null
  cmake --build build/tsan -j "$jobs" --target "${tsan_targets[@]}"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  label_regex=$(IFS='|'; echo "^(${tsan_targets[*]/%_tests/})\$")
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 -L "$label_regex"
fi
