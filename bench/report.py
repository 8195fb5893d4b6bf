#!/usr/bin/env python3
"""Print the benchmark table from the raw timings and memory figures of run.sh.

usage: report.py TIMES MEMORY ROUNDS SLICE_BYTES LOAD_BEFORE LOAD_AFTER

TIMES:  one line per run, "kind command microseconds".
MEMORY: per kind "kind bytes rss_slice rss_full rss_copy rss_dd" (KB), and a
        last line "all bytes rss" for the whole corpus in one run.
"""

import statistics
import sys

COMMANDS = ["centre", "copy", "floor", "cat", "awk"]
TARGETS = (
    "targets (issue 4): centre/dd <= 2.0 on prose (<= 3 on overstrike, crlf), "
    "-n0/dd <= 1.25, mawk/centre >= 8 on prose, peak RSS <= 4096 KB at any size"
)


def read_medians(path):
    runs = {}
    with open(path) as f:
        for line in f:
            kind, command, us = line.split()
            runs.setdefault(kind, {}).setdefault(command, []).append(int(us) / 1e6)
    return {k: {c: statistics.median(v) for c, v in cs.items()} for k, cs in runs.items()}


def read_memory(path):
    per_kind, whole = {}, None
    with open(path) as f:
        for line in f:
            name, *numbers = line.split()
            if name == "all":
                whole = [int(x) for x in numbers]
            else:
                per_kind[name] = [int(x) for x in numbers]
    return per_kind, whole


def main():
    times_path, memory_path, rounds, slice_bytes, load_before, load_after = sys.argv[1:7]
    medians = read_medians(times_path)
    per_kind, whole = read_memory(memory_path)
    slice_mb = int(slice_bytes) / 1e6

    header = (
        f"{'kind':<10} {'MB':>5} |{'centre':>8}{'-n0':>8}{'dd':>8}{'cat':>8}{'mawk':>8} |"
        f"{'centre/dd':>10}{'-n0/dd':>8}{'mawk/centre':>12} |"
        f"{f'RSS {slice_mb:g}MB':>10}{'RSS full':>9}{'-n0 full':>9}"
    )
    print(f"midline benchmark: median of {rounds} interleaved rounds; stdin and sink regular files")
    print(f"load average {load_before} before timing, {load_after} after")
    print()
    print(f"{'':<17}|{'MB/s of input':^40} |{'ratio of wall times':^30} |{'peak RSS, KB':^28}")
    print(header)
    print("-" * len(header))
    for kind, t in medians.items():
        nbytes, rss_slice, rss_full, rss_copy, _ = per_kind[kind]
        rates = "".join(f"{nbytes / 1e6 / t[c]:>8.0f}" for c in COMMANDS)
        ratios = (
            f"{t['centre'] / t['floor']:>10.2f}{t['copy'] / t['floor']:>8.2f}"
            f"{t['awk'] / t['centre']:>12.2f}"
        )
        print(
            f"{kind:<10} {nbytes / 1e6:>5.1f} |{rates} |{ratios} |"
            f"{rss_slice:>10}{rss_full:>9}{rss_copy:>9}"
        )
    if whole:
        nbytes, rss = whole
        print(f"{'all kinds':<10} {nbytes / 1e6:>5.1f} |{'':>40} |{'':>30} |{'':>10}{rss:>9}")
    print()
    dd_rss = max(v[4] for v in per_kind.values())
    print(f"dd's own peak RSS, for scale: {dd_rss} KB. -n0 copies without centring;")
    print("dd bs=128K is the floor; cat may copy inside the kernel and is shown for reference.")
    print(TARGETS)


if __name__ == "__main__":
    main()
