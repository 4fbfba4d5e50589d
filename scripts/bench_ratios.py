#!/usr/bin/env python3
"""Pairs benchmarks named <group>_Ours... with <group>_Peer... and prints their ratios.

A ratio above 1 for time means ours is slower; for rates (items or bytes per second) it
means ours is faster. Both come from the same run.
"""
import json
import sys


def pairs(path):
    """Yields (group name, ours, peer) for every benchmark of one run that has a peer."""
    with open(path) as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    by_name = {b["name"]: b for b in runs}
    for name, ours in by_name.items():
        if "_Ours" not in name:
            continue
        peer = by_name.get(name.replace("_Ours", "_Peer"))
        if peer is not None:
            yield name.replace("_Ours", ""), ours, peer


# Rates first (above 1, ours is faster); then latencies, memory and CPU that benchmarks report as
# counters (above 1, ours is slower or larger).
FIGURES = ("bytes_per_second", "items_per_second", "p50_us", "p99_us", "kib_per_link", "cpu_pct")


def figure_ratios(ours, peer):
    """Yields (figure, ours/peer) for every figure both sides report."""
    for figure in FIGURES:
        if figure in ours and figure in peer and peer[figure]:
            yield figure, ours[figure] / peer[figure]


def main(path):
    for name, ours, peer in pairs(path):
        row = [name, f"time ours/peer {ours['real_time'] / peer['real_time']:.3f}"]
        row += [f"{figure} ours/peer {ratio:.3f}" for figure, ratio in figure_ratios(ours, peer)]
        print("  ratio", " | ".join(row))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
