#!/usr/bin/env python3
"""Runs bench_pktpool and prints the packet pool's throughput as a ratio of the baseline's.

Usage: bench/pktpool/ratios.py build/bin/bench_pktpool [extra benchmark flags]
"""
import json
import re
import subprocess
import sys
from statistics import median


def main():
    program, extra = sys.argv[1], sys.argv[2:]
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=false", *extra],
                         check=True, capture_output=True, text=True).stdout
    rates = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        match = re.match(r"BM_Stream<(\w+)Channel>/(.*?)(/real_time)?$", run["run_name"])
        rates.setdefault((match.group(2), match.group(1)), []).append(run["items_per_second"])
    for shape in sorted({shape for shape, _ in rates}):
        pool = median(rates[(shape, "Pool")])
        base = median(rates[(shape, "Baseline")])
        print(f"{shape}: pool {pool:,.0f} packets/s, baseline {base:,.0f} packets/s, "
              f"ratio {pool / base:.2f}x")


if __name__ == "__main__":
    main()
