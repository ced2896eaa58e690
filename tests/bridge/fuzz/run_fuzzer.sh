#!/bin/sh
# run_fuzzer.sh <fuzzer> <seed-dir> <work-dir> <runs>
# Runs a fuzzer for a bounded number of inputs from the seed corpus. New inputs go to a
# fresh work folder, so the seeds in the tree stay as they are.
set -eu
fuzzer=$1 seeds=$2 work=$3 runs=$4
rm -rf "$work"
mkdir -p "$work"
exec "$fuzzer" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 "$work" "$seeds"
