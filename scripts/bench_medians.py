#!/usr/bin/env python3
"""Medians of ours/peer ratios over several runs of one benchmark binary.

Usage: bench_medians.py RUN1.json RUN2.json ...

Each run pairs <group>_Ours... with <group>_Peer... as bench_ratios.py does; this prints, for
every pair and figure, the median ratio over the runs with its lowest and highest. Rates
(items or bytes per second) above 1 mean ours is faster; latencies and sizes above 1 mean
ours is slower or larger. On a shared machine one run can move a figure by half, so read
the median of alternated runs, never one run.
"""
import statistics
import sys
from collections import defaultdict

from bench_ratios import figure_ratios, pairs


def main(paths):
    table = defaultdict(list)
    for path in paths:
        for name, ours, peer in pairs(path):
            for figure, ratio in figure_ratios(ours, peer):
                table[(name, figure)].append(ratio)
    for (name, figure), values in table.items():
        print(f"  {name} {figure} ours/peer median {statistics.median(values):.3f} "
              f"[{min(values):.3f}-{max(values):.3f}] over {len(values)} runs")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
