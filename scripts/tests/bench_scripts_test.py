#!/usr/bin/env python3
"""The benchmark scripts over recorded results (bench_results/, release runs of the benchmark
programs): bench_ratios.py pairs every peer and survives failed and cut results,
bench_medians.py gives medians for every benchmark, and bench/run_benchmarks.sh runs every
program to the end past one that crashes."""
import contextlib
import io
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESULTS = os.path.join(HERE, "bench_results")
sys.path.insert(0, os.path.dirname(HERE))
import bench_medians  # noqa: E402
import bench_ratios  # noqa: E402


def result(name):
    return os.path.join(RESULTS, name)


def recorded(name):
    with open(result(name), encoding="utf-8") as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def printed(main, paths):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = main(paths)
    return status, out.getvalue()


def figures(path):
    return {label: {(figure, kind): value for figure, kind, value in bench_ratios.figure_ratios(ours, peer)}
            for label, ours, peer in bench_ratios.pairs(path)}


class Pairing(unittest.TestCase):
    def test_names_split_into_group_role_and_arguments_without_run_options(self):
        cases = [
            ("BM_TcpThroughputIperf3_Peer/iterations:1/manual_time", ("BM_TcpThroughputIperf3", "Peer", "")),
            ("BM_TcpThroughputIperf3_Ours/real_time", ("BM_TcpThroughputIperf3", "Ours", "")),
            ("BM_Latency_Ours/1/iterations:1/manual_time", ("BM_Latency", "Ours", "1")),
            ("BM_UdpDatagrams_Peer/100/real_time", ("BM_UdpDatagrams", "Peer", "100")),
            ("BM_Tiles16Cameras_BareLibavcodecPaced/iterations:1/manual_time",
             ("BM_Tiles16Cameras", "BareLibavcodecPaced", "")),
            ("BM_Rows_Ours/rows:100/min_time:0.5/repeats:3", ("BM_Rows", "Ours", "rows:100")),
        ]
        for name, wanted in cases:
            self.assertEqual(bench_ratios.split_name(name), wanted, name)

    def test_every_peer_of_the_network_run_is_paired_on_its_rate(self):
        pairs = figures(result("net_bench.1.json"))
        self.assertEqual(set(pairs), {"BM_TcpThroughput", "BM_TcpThroughputIperf3", "BM_TcpRoundTrip64",
                                      "BM_ThreadProxySend", "BM_UdpDatagrams/1", "BM_UdpDatagrams/100"})
        runs = recorded("net_bench.1.json")
        ours = runs["BM_TcpThroughputIperf3_Ours/real_time"]["bytes_per_second"]
        peer = runs["BM_TcpThroughputIperf3_Peer/iterations:1/manual_time"]["bytes_per_second"]
        self.assertAlmostEqual(pairs["BM_TcpThroughputIperf3"][("bytes_per_second", "ours/peer")], ours / peer)
        # iperf3 runs 3 s whatever ours moves in an iteration: the rate compares, the time does not.
        self.assertNotIn(("time", "ours/peer"), pairs["BM_TcpThroughputIperf3"])

    def test_floors_are_peers_and_levels_in_db_are_differences(self):
        pairs = figures(result("audio_engine_bench.json"))
        self.assertIn("BM_Latency/1", pairs)
        self.assertIn("BM_Latency/1 beside Bare", pairs)
        runs = recorded("audio_engine_bench.json")
        ours = runs["BM_Latency_Ours/1/iterations:1/manual_time"]["real_time"]
        bare = runs["BM_Latency_Bare/1/iterations:1/manual_time"]["real_time"]
        self.assertAlmostEqual(pairs["BM_Latency/1 beside Bare"][("time", "ours/peer")], ours / bare)
        echo = pairs["BM_EchoNearEnd"]
        wanted = (runs["BM_EchoNearEnd_Ours/iterations:1/manual_time"]["near_end_db"]
                  - runs["BM_EchoNearEnd_Peer/iterations:1/manual_time"]["near_end_db"])
        self.assertAlmostEqual(echo[("near_end_db", "ours-peer")], wanted)
        self.assertNotIn(("near_end_db", "ours/peer"), echo)
        # The breakdown of stages is no peer.
        self.assertFalse([label for label in pairs if "Stages" in label])

    def test_variants_of_ours_and_other_libraries_are_paired(self):
        names = ["BM_MenuRowToDialogPainted_CallMyPhone/iterations:50", "BM_MenuRowToDialogPainted_Rename/iterations:50",
                 "BM_MenuRowToDialogPainted_Peer/iterations:50", "BM_Colour_Ours/1", "BM_Colour_Peer/1",
                 "BM_Colour_Libyuv/1", "BM_EraserHit"]
        run = {"benchmarks": [{"name": n, "run_type": "iteration", "real_time": 10.0 + i, "time_unit": "ms"}
                              for i, n in enumerate(names)]}
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "run.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(run, f)
            pairs = {label: round(f[("time", "ours/peer")], 6) for label, f in figures(path).items()}
            _, out = printed(bench_medians.main, [path])
        self.assertEqual(pairs, {"BM_MenuRowToDialogPainted CallMyPhone": round(10 / 12, 6),
                                 "BM_MenuRowToDialogPainted Rename": round(11 / 12, 6),
                                 "BM_Colour/1": round(13 / 14, 6), "BM_Colour/1 beside Libyuv": round(13 / 15, 6)})
        self.assertIn("  BM_EraserHit time_s median 0.016", out)  # no peer: its own time

    def test_times_in_different_units_compare_as_seconds(self):
        ours = {"name": "BM_X_Ours", "real_time": 2.0, "time_unit": "ms", "p99_us": 30.0}
        peer = {"name": "BM_X_Peer", "real_time": 1000.0, "time_unit": "us", "p99_us": 10.0}
        got = {(f, k): v for f, k, v in bench_ratios.figure_ratios(ours, peer)}
        self.assertEqual(got, {("time", "ours/peer"): 2.0, ("p99_us", "ours/peer"): 3.0})

    def test_the_search_compares_the_same_hits(self):
        search = figures(result("attendee_search.json"))["BM_SearchByInitials"]
        self.assertEqual(search[("hits_first_key", "ours/peer")], 1.0)
        self.assertEqual(search[("hits_second_key", "ours/peer")], 1.0)
        self.assertIn(("time", "ours/peer"), search)


class Failures(unittest.TestCase):
    def test_an_errored_benchmark_is_named_and_fails_the_run(self):
        status, out = printed(bench_ratios.main, [result("net_no_iperf3.json")])
        self.assertEqual(status, 1)
        self.assertIn("FAILED BM_TcpThroughputIperf3_Peer/iterations:1/manual_time: iperf3 missing", out)
        self.assertNotIn("  ratio ", out)

    def test_results_cut_by_a_crash_keep_their_whole_benchmarks(self):
        with open(result("net_bench.1.json"), encoding="utf-8") as f:
            text = f.read()
        # Cut inside the fifth benchmark, as a program that dies there leaves its file.
        cut = text[:text.index('"name": "BM_TcpRoundTrip64_Peer') + 20]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "cut.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write(cut)
            missing = os.path.join(folder, "never_written.json")
            status, out = printed(bench_ratios.main, [path, missing])
        self.assertEqual(status, 1)
        self.assertIn("ratio BM_TcpThroughputIperf3 |", out)
        self.assertNotIn("ratio BM_TcpRoundTrip64", out)
        self.assertIn("unfinished results", out)
        self.assertIn(f"FAILED {missing}: no results", out)


class Medians(unittest.TestCase):
    def test_medians_of_every_pair_over_the_runs(self):
        paths = [result(f"net_bench.{n}.json") for n in (1, 2, 3)]
        status, out = printed(bench_medians.main, paths)
        self.assertEqual(status, 0)
        ratios = [figures(p)["BM_TcpThroughputIperf3"][("bytes_per_second", "ours/peer")] for p in paths]
        line = [row for row in out.splitlines() if row.startswith("  BM_TcpThroughputIperf3 ")]
        self.assertEqual(line, [f"  BM_TcpThroughputIperf3 bytes_per_second ours/peer median "
                                f"{statistics.median(ratios):.3f} [{min(ratios):.3f}-{max(ratios):.3f}] over 3 runs"])
        self.assertEqual(len(out.splitlines()), 6)

    def test_the_audio_and_video_comparisons_have_medians(self):
        _, audio = printed(bench_medians.main, [result("audio_engine_bench.json")])
        for wanted in ("BM_Call/1 time ours/peer", "BM_Speex time ours/peer", "BM_Latency/0 beside Bare time",
                       "BM_EchoNearEnd near_end_db ours-peer", "BM_Call/1 ours core_share median",
                       "BM_Latency_Stages/1 time_s median"):
            self.assertIn(wanted, audio)
        _, video = printed(bench_medians.main, [result("video_engine_bench.json")])
        # Their times are CPU seconds: the CPU comparisons.
        for wanted in ("BM_Tiles16 time ours/peer", "BM_Tiles16Cameras time ours/peer",
                       "BM_Tiles16Cameras beside BareLibavcodecPaced time", "BM_Send/0 time ours/peer"):
            self.assertIn(wanted, video)

    def test_a_failed_benchmark_is_left_out_and_named(self):
        status, out = printed(bench_medians.main, [result("net_no_iperf3.json"), result("net_bench.1.json")])
        self.assertEqual(status, 1)
        self.assertIn("BM_TcpThroughputIperf3 bytes_per_second ours/peer median", out)
        self.assertIn("over 1 runs", out)
        self.assertIn("FAILED BM_TcpThroughputIperf3_Peer/iterations:1/manual_time: iperf3 missing", out)


FAKE_BENCH = """#!/bin/sh
# A benchmark program: writes its recorded results, then ends as told.
for a in "$@"; do case $a in --benchmark_out=*) out=${a#--benchmark_out=} ;; esac; done
cp "%s" "$out"
%s
"""


class RunBenchmarks(unittest.TestCase):
    def run_script(self, programs, runs, cores=None):
        with tempfile.TemporaryDirectory() as folder:
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            for name, (recording, end) in programs.items():
                path = os.path.join(bin_dir, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(FAKE_BENCH % (result(recording), end))
                os.chmod(path, 0o755)
            env = dict(os.environ, BENCH_RUNS=str(runs))
            if cores:
                env["BENCH_CORES"] = cores
            done = subprocess.run([os.path.join(ROOT, "bench/run_benchmarks.sh"), bin_dir, os.path.join(folder, "out")],
                                  env=env, cwd=folder, capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout

    def test_a_crash_at_exit_stops_no_later_benchmark(self):
        status, out = self.run_script({
            "a_bench": ("net_bench.1.json", "exit 0"),
            "b_bench": ("net_bench.2.json", "ulimit -c 0; kill -SEGV $$"),  # all figures written, then the crash
            "c_bench": ("attendee_search.json", "exit 0"),
        }, runs=2)
        self.assertEqual(status, 1)
        for name in ("a_bench", "b_bench", "c_bench"):
            self.assertIn(f"== {name}\n", out)
        self.assertIn("ratio BM_SearchByInitials", out)
        self.assertIn("BM_SearchByInitials time ours/peer median", out)  # the medians of the last one too
        failures = out[out.index("== benchmarks that failed"):].splitlines()
        self.assertEqual(failures, ["== benchmarks that failed: 2", "  b_bench run 1: exit status 139",
                                    "  b_bench run 2: exit status 139"])

    def test_programs_at_once_on_core_sets_each_come_whole_and_every_failure_is_named(self):
        core = str(min(os.sched_getaffinity(0)))
        status, out = self.run_script({
            "a_bench": ("net_bench.1.json", "exit 0"),
            "b_bench": ("net_bench.2.json", "exit 3"),
            "c_bench": ("attendee_search.json", "exit 0"),
            "d_bench": ("net_bench.3.json", "ulimit -c 0; kill -SEGV $$"),
        }, runs=2, cores=f"{core} {core},{core}")
        self.assertEqual(status, 1)
        body = out[:out.index("== benchmarks that failed")]
        heads = list(re.finditer(r"^== (\w+)$", body, re.M))
        self.assertEqual(sorted(h.group(1) for h in heads), ["a_bench", "b_bench", "c_bench", "d_bench"], out)
        for head, after in zip(heads, heads[1:] + [None]):
            block = body[head.end():after.start() if after else len(body)]
            # Its runs in order, each naming its cores, then the ratios and medians, together.
            runs = re.findall(rf"^-- {head.group(1)} run (\d) \(cores [0-9,]+\)$", block, re.M)
            self.assertEqual(runs, ["1", "2"], out)
            self.assertIn("median", block, out)
        self.assertIn("ratio BM_SearchByInitials", out)
        failures = out[out.index("== benchmarks that failed"):].splitlines()
        self.assertEqual(failures, ["== benchmarks that failed: 4", "  b_bench run 1: exit status 3",
                                    "  b_bench run 2: exit status 3", "  d_bench run 1: exit status 139",
                                    "  d_bench run 2: exit status 139"])

    def test_runs_are_handed_out_longest_program_first(self):
        import bench_job_order
        with tempfile.TemporaryDirectory() as results:
            for name, seconds in (("a_bench", 2), ("c_bench", 1800)):  # what the last time took
                path = os.path.join(results, f"{name}.1.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump({"context": {"date": "2026-12-31T10:00:00+00:00"}, "benchmarks": []}, f)
                ended = 1798711200 + seconds  # 2026-12-31T10:00:00Z + seconds
                os.utime(path, (ended, ended))
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = bench_job_order.main([results, "2", "/b/a_bench", "/b/b_bench", "/b/c_bench"])
        self.assertEqual(status, 0)
        # b_bench has no result yet, so may be long; then the longest; each program's runs together.
        self.assertEqual(out.getvalue().splitlines(), ["/b/b_bench 1", "/b/b_bench 2", "/b/c_bench 1",
                                                       "/b/c_bench 2", "/b/a_bench 1", "/b/a_bench 2"])

    def test_errored_benchmarks_fail_and_a_clean_run_says_so(self):
        status, out = self.run_script({"net_bench": ("net_no_iperf3.json", "exit 0")}, runs=1)
        self.assertEqual(status, 1)
        self.assertIn("net_bench run 1: failed benchmarks or results", out)
        status, out = self.run_script({"net_bench": ("net_bench.3.json", "exit 0")}, runs=1)
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("== every benchmark ran to its end\n"))


if __name__ == "__main__":
    unittest.main()
