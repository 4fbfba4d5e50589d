#!/usr/bin/env python3
"""Pairs benchmarks named BM_<group>_Ours... with their peers and prints their ratios.

Usage: bench_ratios.py RUN.json ...

The peers of BM_<group>_Ours are the benchmarks of the same group and arguments with another
role: BM_<group>_Peer, BM_<group>_Bare... (a floor: the bare library calls), another library
(BM_<group>_Libyuv); BM_<group>_Stages breaks ours down and is none. A group with a Peer and no
Ours holds variants of ours (BM_<group>_Rename, ..._CallMyPhone), each paired with the Peer.
The run's own options in a name (/iterations:1, /manual_time, /real_time ...) differ between
the two sides and do not count.
A ratio above 1 for time means ours is slower; for rates (items or bytes per second) it means
ours is faster; figures in dB (counters ending in _db) are printed as ours minus the peer.
Both come from the same run. A benchmark that reported an error, and a file that a crashed
program left unfinished or never wrote, are printed as failed and make the exit status 1; the
figures that did finish are still paired.
"""
import json
import re
import sys

# Parts of a benchmark's name that are the run's options, not its arguments.
_OPTION = re.compile(r"^(iterations|repeats|min_time|min_warmup_time):|^(real_time|manual_time|process_time)$")
# What Google Benchmark writes for every benchmark; every other number is the benchmark's counter.
_STANDARD = {"family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
             "iterations", "real_time", "cpu_time"}
# Rates first (above 1, ours is faster); then every counter both sides report.
_RATES = ("bytes_per_second", "items_per_second")
_TIME_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


class Run:
    """One run's benchmarks (iterations only, not aggregates) and what failed in it."""

    def __init__(self, path):
        self.path = path
        self.benchmarks = []
        self.failures = []  # (benchmark or file, message)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            self.failures.append((path, f"no results ({e.strerror})"))
            return
        data = _parse(text)
        if data is None:
            self.failures.append((path, "unreadable results"))
            return
        if data.get("unfinished"):
            self.failures.append((path, "unfinished results: the program stopped during a benchmark"))
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            if b.get("error_occurred"):
                self.failures.append((b["name"], b.get("error_message", "error")))
            else:
                self.benchmarks.append(b)


def _parse(text):
    """The results document; a cut one is closed after its last whole benchmark and marked."""
    try:
        return json.loads(text)
    except ValueError:
        pass
    # Each benchmark is an object indented by four spaces; the last whole one ends the list.
    end = text.rfind("\n    }")
    if end < 0 or '"benchmarks"' not in text[:end]:
        return None
    try:
        data = json.loads(text[:end + len("\n    }")] + "\n  ]\n}")
    except ValueError:
        return None
    data["unfinished"] = True
    return data


def split_name(name):
    """(group, role, arguments) of BM_<group>_<role>[/argument...][/option...]."""
    parts = name.split("/")
    group, _, role = parts[0].rpartition("_")
    arguments = "/".join(p for p in parts[1:] if not _OPTION.match(p))
    return group, role, arguments


# Roles that break ours down rather than stand beside it.
_BREAKDOWNS = {"Stages"}


def pairs_of(run):
    """Yields (label, ours, peer): in a group with an Ours, it beside each other role (Peer, a
    Bare... floor, another library such as Libyuv) but a breakdown; in a group with a Peer and
    no Ours, each other role (variants of ours, such as Rename and CallMyPhone) beside the Peer."""
    by_key = {}
    for b in run.benchmarks:
        by_key.setdefault(split_name(b["name"]), b)
    groups = {}
    for (group, role, arguments), b in by_key.items():
        groups.setdefault((group, arguments), {})[role] = b
    for (group, arguments), roles in groups.items():
        label = group + (f"/{arguments}" if arguments else "")
        if "Ours" in roles:
            for role, peer in roles.items():
                if role != "Ours" and role not in _BREAKDOWNS:
                    yield label + ("" if role == "Peer" else f" beside {role}"), roles["Ours"], peer
        elif "Peer" in roles:
            for role, ours in roles.items():
                if role != "Peer" and role not in _BREAKDOWNS:
                    yield f"{label} {role}", ours, roles["Peer"]


def pairs(path):
    """Yields (label, ours, peer) for every pair of one run file."""
    yield from pairs_of(Run(path))


def seconds(b):
    return b["real_time"] * _TIME_UNIT.get(b.get("time_unit", "ns"), 1e-9)


def counters(b):
    return {k: v for k, v in b.items()
            if k not in _STANDARD and isinstance(v, (int, float)) and not isinstance(v, bool)}


def figure_ratios(ours, peer):
    """Yields (figure, kind, value): the time, the rates and every counter both sides report.

    kind is "ours/peer" (a ratio) or "ours-peer" (a difference, for levels in dB). A figure the
    peer reports as 0 has no ratio and is left out. Where both sides report a rate the time is
    left out: the two may do different amounts of work per iteration (iperf3 runs for a fixed
    time, ours moves a fixed amount), and the rate is what compares."""
    mine, theirs = counters(ours), counters(peer)
    if seconds(peer) > 0 and not any(f in mine and f in theirs for f in _RATES):
        yield "time", "ours/peer", seconds(ours) / seconds(peer)
    names = [f for f in _RATES if f in mine] + sorted(f for f in mine if f not in _RATES)
    for figure in names:
        if figure not in theirs:
            continue
        if figure.endswith("_db"):
            yield figure, "ours-peer", mine[figure] - theirs[figure]
        elif theirs[figure]:
            yield figure, "ours/peer", mine[figure] / theirs[figure]


def unpaired(run):
    """The benchmarks of a run that are neither ours with a peer nor a peer of ours."""
    paired = set()
    for _, ours, peer in pairs_of(run):
        paired.update((id(ours), id(peer)))
    return [b for b in run.benchmarks if id(b) not in paired]


def main(paths):
    status = 0
    for path in paths:
        run = Run(path)
        for label, ours, peer in pairs_of(run):
            row = [label] + [f"{figure} {kind} {value:.3f}" for figure, kind, value in figure_ratios(ours, peer)]
            print("  ratio", " | ".join(row))
        for name, message in run.failures:
            print(f"  FAILED {name}: {message}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
