#!/usr/bin/env bash
# ci_budget.sh [commit]: what a cold CI run costs. Clones the commit (HEAD by default) into a
# fresh folder, runs its ./test.sh there with the compiler cache off, pinned to two cores
# (taskset -c 0,1; CI_BUDGET_CORES=LIST pins it to those instead, for a quick bound by its
# CPU seconds / 2) under /usr/bin/time -v, and prints each stage's wall time, the run's total CPU
# seconds, its peak memory and the most disk its folder took, with the machine's load before and
# after. CI_BUDGET_KEEP=DIR keeps the clone there (its build trees' .ninja_log files say what each
# step cost). The run must stay
# inside 45 minutes (engine/README.md, "Build").
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-HEAD}
work=$(mktemp -d "${TMPDIR:-/tmp}/ci-budget.XXXXXX")
keep=${CI_BUDGET_KEEP:-}
# shellcheck disable=SC2064  # the paths are fixed now
if [[ -n "$keep" ]]; then
  trap "rm -rf '$keep' && mv '$work/clone' '$keep' && rm -rf '$work'" EXIT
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
# disk: the clone's size, every thirty.
peak_tree=0 peak_disk=0 tick=0
while kill -0 "$run" 2>/dev/null; do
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
