#!/usr/bin/env python3
"""Medians over several runs of one benchmark binary.

Usage: bench_medians.py RUN1.json RUN2.json ...

Each run pairs ours with its peers as bench_ratios.py does; this prints, for every pair and
figure (the time, the rates and the counters both sides report), the median ratio over the runs
with its lowest and highest (levels in dB as the median difference); then the medians of the
figures of ours no peer reports (a benchmark's own ratio over its rounds, its share of a core),
and of the time and counters of every benchmark with no peer. Rates (items or bytes per second) above 1 mean
ours is faster; latencies, CPU and sizes above 1 mean ours is slower or larger. On a shared
machine one run can move a figure by half, so read the median of alternated runs, never one
run. A benchmark that failed in a run is left out of that run's figures and named; the exit
status is then 1.
"""
import statistics
import sys

from bench_ratios import Run, counters, figure_ratios, pairs_of, seconds, split_name, unpaired


def span(values):
    return f"median {statistics.median(values):.3f} [{min(values):.3f}-{max(values):.3f}] over {len(values)} runs"


def display_name(name):
    group, role, arguments = split_name(name)
    return f"{group}_{role}" + (f"/{arguments}" if arguments else "")


def tables(runs):
    """({(label, figure, kind): [value per run]}, {(name, figure): [value per run]}): the pairs'
    figures, and the figures of ours that no peer reports (a benchmark's own ratio over its
    rounds, its share of a core) and of the benchmarks that have no peer."""
    paired, alone = {}, {}
    for run in runs:
        own = {}
        for label, ours, peer in pairs_of(run):
            for figure, kind, value in figure_ratios(ours, peer):
                paired.setdefault((label, figure, kind), []).append(value)
            shared = own.setdefault(id(ours), (label.split(" beside ")[0], ours, set()))[2]
            shared.update(counters(peer))
        for label, ours, shared in own.values():
            for figure, value in counters(ours).items():
                if figure not in shared:
                    alone.setdefault((label, f"ours {figure}"), []).append(value)
        for b in unpaired(run):
            name = display_name(b["name"])
            alone.setdefault((name, "time_s"), []).append(seconds(b))
            for figure, value in counters(b).items():
                alone.setdefault((name, figure), []).append(value)
    return paired, alone


def main(paths):
    runs = [Run(path) for path in paths]
    paired, alone = tables(runs)
    for (label, figure, kind), values in paired.items():
        print(f"  {label} {figure} {kind} {span(values)}")
    for (name, figure), values in alone.items():
        print(f"  {name} {figure} {span(values)}")
    status = 0
    for run in runs:
        for name, message in run.failures:
            print(f"  FAILED {name}: {message} ({run.path})")
            status = 1
    return status


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
