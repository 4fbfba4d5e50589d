#!/usr/bin/env bash
# ci_budget.sh [commit]: what a cold CI run costs. Clones the commit (HEAD by default) into a
# fresh folder, runs its ./test.sh there with the compiler cache off, pinned to two cores
# (taskset -c 0,1; CI_BUDGET_CORES=LIST pins it to those instead, for a quick bound by its
# CPU seconds / 2) under /usr/bin/time -v, and prints each stage's wall time, the run's total CPU
# seconds, its peak memory and the most disk its folder took, with the machine's load before and
# after. CI_BUDGET_KEEP=DIR keeps the clone there (its build trees' .ninja_log files say what each
# step cost), with the run's output (test.log) and its core samples (busy.tsv). It also prints how
# busy the cores were in each phase of the run, from /proc/stat every five seconds: a stage's CPU
# seconds miss what runs outside test.sh's children (the ThreadSanitizer build beside the tests,
# daemons), so they alone cannot tell waiting from work. The run must stay
# inside 45 minutes (BUILD.md, "The budget").
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-HEAD}
work=$(mktemp -d "${TMPDIR:-/tmp}/ci-budget.XXXXXX")
keep=${CI_BUDGET_KEEP:-}
# shellcheck disable=SC2064  # the paths are fixed now
if [[ -n "$keep" ]]; then
  trap "rm -rf '$keep' && mv '$work/clone' '$keep' && mv '$work/test.log' '$work/busy.tsv' '$keep/' && rm -rf '$work'" EXIT
else
  trap "rm -rf '$work'" EXIT
fi
git clone -q --no-hardlinks . "$work/clone"
git -C "$work/clone" checkout -q --detach "$(git rev-parse "$commit")"
cores=${CI_BUDGET_CORES:-0,1}
echo "== commit $(git -C "$work/clone" rev-parse --short HEAD), cores $cores of $(nproc)"
echo "== before: $(uptime)"
rv=0
(cd "$work/clone" && CCACHE_DISABLE=1 exec /usr/bin/time -v -o "$work/time.txt" taskset -c "$cores" ./test.sh) \
  >"$work/test.log" 2>&1 &
run=$!
# The run's memory: the resident sizes of its whole process tree, summed every two seconds; its
# disk: the clone's size, every thirty; the cores' busy time and the phase, every five (busy.tsv:
# seconds since the start, busy and total jiffies of the run's cores, phase).
busy_cores=$(awk -v list="$cores" 'BEGIN { n = split(list, a, ","); for (i = 1; i <= n; i++) {
  if (split(a[i], r, "-") == 2) { for (c = r[1]; c <= r[2]; c++) printf "cpu%d ", c } else printf "cpu%d ", a[i] } }')
phase() {  # what the run does now, from the command lines of its build and test processes
  local pid lines=""
  for pid in $(pgrep -f '^(cmake --build|ctest --test-dir)' || true); do
    [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == "$work/clone"* ]] || continue
    lines+="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null);"
  done
  local beside=""
  [[ "$lines" != *"cmake --build build/tsan"* ]] || beside=+tsan-build
  case "$lines" in
    *"ctest --test-dir build/asan"*"-L _peer"*) echo "asan-peer$beside" ;;
    *"ctest --test-dir build/asan"*) echo "asan-once$beside" ;;
    *"ctest --test-dir build/tsan"*) echo tsan-tests ;;
    *"cmake --build build/asan"*) echo asan-build ;;
    *"cmake --build build/tsan"*) echo tsan-build ;;
    *) echo other ;;
  esac
}
read_busy() { awk -v want="$busy_cores" 'BEGIN { n = split(want, w, " "); for (i = 1; i <= n; i++) keep[w[i]] = 1 }
  ($1 in keep) { b += $2 + $3 + $4 + $7 + $8; t += $2 + $3 + $4 + $5 + $6 + $7 + $8 } END { print b, t }' /proc/stat; }
start_s=$SECONDS
peak_tree=0 peak_disk=0 tick=0
while kill -0 "$run" 2>/dev/null; do
  if ((tick % 3 == 0)); then
    printf '%d\t%s\t%s\n' $((SECONDS - start_s)) "$(read_busy | tr ' ' '\t')" "$(phase)" >>"$work/busy.tsv"
  fi
  if ((tick++ % 15 == 0)); then
    disk=$(du -sxk "$work" 2>/dev/null | cut -f1) || disk=0
    ((disk > peak_disk)) && peak_disk=$disk
  fi
  tree=$(ps -eo pid=,ppid=,rss= | awk -v root="$run" '
    { parent[$1] = $2; rss[$1] = $3 }
    END { for (p in parent) { q = p; while (q in parent && q != root && q > 1) q = parent[q]; if (q == root) sum += rss[p] } print sum + 0 }')
  ((tree > peak_tree)) && peak_tree=$tree
  sleep 2
done
wait "$run" || rv=$?
echo "== after:  $(uptime)"
sed -n '/^== stages/,$p' "$work/test.log"
# Each phase's seconds and how busy the run's cores were in it (an interval between two samples
# counts to the later one's phase).
echo "== the cores' busy share by phase (from /proc/stat)"
awk -F'\t' 'NR > 1 { s[$4] += $1 - t; b[$4] += $2 - pb; a[$4] += $3 - pt; if (!($4 in seen)) { seen[$4] = 1; order[++n] = $4 } }
  { t = $1; pb = $2; pt = $3 }
  END { for (i = 1; i <= n; i++) { p = order[i]; printf "  %-22s %5d s  %5.1f %% busy\n", p, s[p], a[p] ? 100 * b[p] / a[p] : 0 } }' "$work/busy.tsv"
awk -F': ' '
  /User time/ { user = $2 } /System time/ { sys = $2 } /Elapsed \(wall clock\)/ { wall = $2 }
  /Maximum resident/ { peak = $2 }
  END {
    printf "== wall %s, CPU %.0f s (user %.0f, system %.0f), CPU / 2 %.0f s\n", wall, user + sys, user, sys, (user + sys) / 2
    printf "== peak memory: %.1f GiB the whole run at once, %.1f GiB its largest process\n", tree / 1048576, peak / 1048576
    printf "== peak disk: %.1f GiB in the clone\n", disk / 1048576
  }' tree="$peak_tree" disk="$peak_disk" "$work/time.txt"
if ((rv != 0)); then
  echo "== ./test.sh failed ($rv); the end of its output:"
  tail -60 "$work/test.log"
fi
exit $rv
