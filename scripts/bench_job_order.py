#!/usr/bin/env python3
"""The order in which bench/run_benchmarks.sh hands out its runs when it runs several at once.

Usage: bench_job_order.py RESULTS_DIR RUNS PROGRAM...

Prints one line per run, "PROGRAM RUN", the programs that took longest first, so that the long
ones (a run of rudp_bench takes about half an hour) start at once on their own core sets and the
short ones fill the other sets around them, rather than one long program starting last. A
program's length is the median of its runs left in RESULTS_DIR by the last time (each result's
own start date to the time its file was written); a program with no result yet goes first, as it
may be long, and programs of equal length keep the order given.
"""
import datetime
import glob
import json
import os
import statistics
import sys


def run_seconds(path):
    try:
        with open(path, encoding="utf-8") as f:
            started = datetime.datetime.fromisoformat(json.load(f)["context"]["date"])
        ended = datetime.datetime.fromtimestamp(os.path.getmtime(path), tz=started.tzinfo)
    except (OSError, ValueError, KeyError, TypeError):
        return None
    seconds = (ended - started).total_seconds()
    return seconds if seconds >= 0 else None


def program_seconds(results, program):
    name = os.path.basename(program)
    found = [run_seconds(p) for p in glob.glob(os.path.join(glob.escape(results), f"{glob.escape(name)}.*.json"))]
    found = [s for s in found if s is not None]
    return statistics.median(found) if found else float("inf")


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    results, runs, programs = argv[0], int(argv[1]), argv[2:]
    longest_first = sorted(programs, key=lambda p: -program_seconds(results, p))  # sorted() is stable
    for program in longest_first:
        for run in range(1, runs + 1):
            print(program, run)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
