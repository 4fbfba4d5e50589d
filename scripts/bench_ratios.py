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


def main(path):
    rows = []
    for name, ours, peer in pairs(path):
        row = [name, f"time ours/peer {ours['real_time'] / peer['real_time']:.3f}"]
        for rate in ("bytes_per_second", "items_per_second"):
            if rate in ours and rate in peer and peer[rate]:
                row.append(f"{rate} ours/peer {ours[rate] / peer[rate]:.3f}")
        # Latencies and memory a benchmark reports as counters: above 1, ours is slower or larger.
        for counter in ("p50_us", "p99_us", "kib_per_link"):
            if counter in ours and counter in peer and peer[counter]:
                row.append(f"{counter} ours/peer {ours[counter] / peer[counter]:.3f}")
        rows.append(row)
    for row in rows:
        print("  ratio", " | ".join(row))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
