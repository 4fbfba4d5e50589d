# shellcheck shell=bash
# Sourced by test.sh and stress_tests.sh: which programs run again under ThreadSanitizer, and in
# which tree. scripts/tsan_targets.txt names them, one a line; a line marked "gcc" goes to the GCC
# tree (build/tsan-gcc), the others to the Clang tree (build/tsan). Clang builds in a third of
# GCC's time; the children Qt starts run under its runtime through tests/support/tsan/vfork_clone.cpp.
tsan_clang=() tsan_gcc=()
while read -r name compiler; do
  [[ -n "$name" ]] || continue
  if [[ "$compiler" == gcc ]]; then tsan_gcc+=("$name"); else tsan_clang+=("$name"); fi
done < <(sed -e 's/#.*//' "$(dirname "${BASH_SOURCE[0]}")/tsan_targets.txt" 2>/dev/null || true)

# tsan_labels <program...>: the ctest label alternation of those programs' tests.
tsan_labels() { local IFS='|' names=("${@/%_tests/}"); echo "${names[*]}"; }
