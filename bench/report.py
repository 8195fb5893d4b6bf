#!/usr/bin/env python3
"""Print the benchmark table from the raw timings and memory figures of run.sh.

usage: report.py TIMES MEMORY ROUNDS SLICE_BYTES LOAD_BEFORE LOAD_AFTER

TIMES:  one line per run, "kind command microseconds".
MEMORY: per kind "kind bytes rss_slice rss_full rss_copy rss_dd" (KB), and a
        last line "all bytes rss" for the byte kinds end to end in one run.
"""

import statistics
import sys

COMMANDS = ["centre", "copy", "tty", "floor", "cat", "awk"]
TARGETS = (
    "targets: centre/dd <= 2.0 on prose (<= 3 on overstrike, crlf), "
    "-n0/dd <= 1.25, mawk/centre >= 8 on prose, peak RSS <= 4096 KB at any size;\n"
    "tty/centre about 1: a terminal on standard input costs nothing"
)
# UTF-8 kinds against prose: (kind, most centre time over prose's centre time)
UTF8_TARGETS = [("accented", 1.3), ("cjk", 2.0)]
# Kinds timed on the prose itself with other options.
SAME_TEXT_TARGETS = [("blocks", "-b1", 1.3)]


def read_medians(path):
    runs = {}
    with open(path) as f:
        for line in f:
            kind, command, us = line.split()
            runs.setdefault(kind, {}).setdefault(command, []).append(int(us) / 1e6)
    medians = {k: {c: statistics.median(v) for c, v in cs.items()} for k, cs in runs.items()}
    # The terminal comes from script, whose own start and end are not midline's.
    for t in medians.values():
        t["tty"] -= t.pop("script")
    return medians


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
        f"{'kind':<10} {'MB':>5} |{'centre':>8}{'-n0':>8}{'tty':>8}{'dd':>8}{'cat':>8}{'mawk':>8} |"
        f"{'centre/dd':>10}{'-n0/dd':>8}{'tty/centre':>11}{'mawk/centre':>12} |"
        f"{f'RSS {slice_mb:g}MB':>10}{'RSS full':>9}{'-n0 full':>9}"
    )
    print(f"midline benchmark: median of {rounds} interleaved rounds; stdin and sink regular files")
    print(f"load average {load_before} before timing, {load_after} after")
    print()
    print(f"{'':<17}|{'MB/s of input':^48} |{'ratio of wall times':^41} |{'peak RSS, KB':^28}")
    print(header)
    print("-" * len(header))
    for kind, t in medians.items():
        nbytes, rss_slice, rss_full, rss_copy, _ = per_kind[kind]
        rates = "".join(f"{nbytes / 1e6 / t[c]:>8.0f}" for c in COMMANDS)
        ratios = (
            f"{t['centre'] / t['floor']:>10.2f}{t['copy'] / t['floor']:>8.2f}"
            f"{t['tty'] / t['centre']:>11.2f}{t['awk'] / t['centre']:>12.2f}"
        )
        print(
            f"{kind:<10} {nbytes / 1e6:>5.1f} |{rates} |{ratios} |"
            f"{rss_slice:>10}{rss_full:>9}{rss_copy:>9}"
        )
    if whole:
        nbytes, rss = whole
        print(f"{'byte kinds':<10} {nbytes / 1e6:>5.1f} |{'':>48} |{'':>41} |{'':>10}{rss:>9}")
    print()
    dd_rss = max(v[4] for v in per_kind.values())
    print(f"dd's own peak RSS, for scale: {dd_rss} KB. -n0 copies without centring;")
    print("dd bs=128K is the floor; cat may copy inside the kernel and is shown for reference.")
    print("tty: midline FILE >SINK with a terminal on standard input (through script,")
    print("whose own time, that of script -c true, is taken off), as typed at a shell.")
    print(TARGETS)
    print()
    print("UTF-8 kinds against prose: centre time over prose's centre time, inputs of one size")
    for kind, most in UTF8_TARGETS:
        ratio = medians[kind]["centre"] / medians["prose"]["centre"]
        verdict = "PASS" if ratio <= most else "MISS"
        print(f"  {kind + '/prose':<16}{ratio:>6.2f}   target <= {most:<4g} {verdict}")
    print()
    print("The same prose with other options: centre time over prose's centre time")
    for kind, options, most in SAME_TEXT_TARGETS:
        ratio = medians[kind]["centre"] / medians["prose"]["centre"]
        verdict = "PASS" if ratio <= most else "MISS"
        print(f"  {kind + ' (' + options + ')':<16}{ratio:>6.2f}   target <= {most:<4g} {verdict}")


if __name__ == "__main__":
    main()
