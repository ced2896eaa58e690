#!/usr/bin/env python3
"""Runs bench_pktpool several times and prints the packet pool's throughput as a ratio of the
baseline's, per thread shape. Each round runs both side by side, so a busy machine slows both
alike; the median over the rounds is the figure to quote.

Usage: bench/pktpool/ratios.py build/bench/bench_pktpool [rounds] [extra benchmark flags]
"""
import json
import re
import subprocess
import sys
from statistics import median


def one_round(program, extra):
    out = subprocess.run([program, "--benchmark_format=json", *extra],
                         check=True, capture_output=True, text=True).stdout
    rates = {}
    for run in json.loads(out)["benchmarks"]:
        match = re.match(r"BM_Stream<(\w+)Channel>/(.*?)(/real_time)?$", run["run_name"])
        rates[(match.group(2), match.group(1))] = run["items_per_second"]
    return rates


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    extra = sys.argv[3:] or ["--benchmark_min_time=0.3"]
    ratios, pools, bases = {}, {}, {}
    for _ in range(rounds):
        rates = one_round(program, extra)
        for shape in {shape for shape, _ in rates}:
            pool, base = rates[(shape, "Pool")], rates[(shape, "Baseline")]
            ratios.setdefault(shape, []).append(pool / base)
            pools.setdefault(shape, []).append(pool)
            bases.setdefault(shape, []).append(base)
    for shape in sorted(ratios):
        r = ratios[shape]
        print(f"{shape}: pool {median(pools[shape]):,.0f} packets/s, "
              f"baseline {median(bases[shape]):,.0f} packets/s, "
              f"ratio median {median(r):.2f}x (range {min(r):.2f}-{max(r):.2f}, {rounds} rounds)")


if __name__ == "__main__":
    main()
