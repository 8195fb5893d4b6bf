#!/usr/bin/env python3
"""Print the benchmark table from the raw timings and memory figures of run.sh.

usage: report.py TIMES MEMORY ROUNDS SLICE_BYTES LOAD_BEFORE LOAD_AFTER

TIMES:  one line per run, "kind command wall_microseconds user_seconds sys_seconds".
MEMORY: per kind "kind bytes rss_slice rss_full rss_copy rss_dd" (KB), and a
        last line "all bytes rss" for the byte kinds end to end in one run.
"""

import statistics
import sys

COMMANDS = ["centre", "copy", "tty", "floor", "map", "cat", "awk"]
TARGETS = (
    "targets: mawk/centre >= 8 on prose, peak RSS <= 4096 KB at any size;\n"
    "tty/centre about 1: a terminal on standard input costs nothing"
)
# Most centre CPU time over the floor's, for the kinds that have one.
CENTRE_TARGETS = {"prose": 1.5, "crlf": 1.5, "overstrike": 1.8, "accented": 1.8, "cjk": 2.2}
COPY_TARGET = 1.05  # -n0 over the floor, every kind
# UTF-8 kinds against prose: (kind, most centre time over prose's centre time)
UTF8_TARGETS = [("accented", 1.3), ("cjk", 2.0)]
# Kinds timed on the prose itself with other options: most CPU time over prose's.
SAME_TEXT_TARGETS = [("blocks", "-b1", 1.3)]


def read_times(path):
    """Median wall times and least CPU times (user + sys), per kind and command,
    and every CPU time, in the order of the rounds."""
    walls, cpus = {}, {}
    with open(path) as f:
        for line in f:
            kind, command, us, user, system = line.split()
            walls.setdefault(kind, {}).setdefault(command, []).append(int(us) / 1e6)
            cpus.setdefault(kind, {}).setdefault(command, []).append(float(user) + float(system))
    medians = {k: {c: statistics.median(v) for c, v in cs.items()} for k, cs in walls.items()}
    least_cpu = {k: {c: min(v) for c, v in cs.items()} for k, cs in cpus.items()}
    # The terminal comes from script, whose own start and end are not midline's.
    for t in medians.values():
        t["tty"] -= t.pop("script")
    return medians, least_cpu, cpus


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


def print_cpu_table(least_cpu):
    print("CPU time (user + sys, least of the rounds), seconds, and its ratios")
    header = (
        f"{'kind':<10} |{'centre':>8}{'-n0':>8}{'dd':>8}{'map':>8}{'shift':>8} |"
        f"{'centre/dd':>10}{'-n0/dd':>8}{'centre/map':>11}{'-n0/map':>9}{'shift/dd':>9}"
    )
    print(header)
    print("-" * len(header))
    for kind, t in least_cpu.items():
        floor = max(t["floor"], 0.001)
        mapped = max(t["map"], 0.001)
        print(
            f"{kind:<10} |{t['centre']:>8.3f}{t['copy']:>8.3f}{t['floor']:>8.3f}{t['map']:>8.3f}"
            f"{t['shift']:>8.3f} |{t['centre'] / floor:>10.2f}{t['copy'] / floor:>8.2f}"
            f"{t['centre'] / mapped:>11.2f}{t['copy'] / mapped:>9.2f}{t['shift'] / floor:>9.2f}"
        )


def verdict(ratio, most):
    return "PASS" if ratio <= most else "MISS"


def verdict_line(label, wall, cpu, cpu_map, most):
    return (
        f"  {label:<22}{wall:>6.2f}{cpu:>8.2f}{cpu_map:>9.2f}   target <= {most:<5g}"
        f"{verdict(cpu, most):>6}{verdict(cpu_map, most):>6}"
    )


def print_verdicts(medians, least_cpu):
    print("Speed targets: time over a floor's, judged on CPU time (least of the rounds),")
    print("against dd bs=128K and against map copy; the wall ratio (medians) is shown")
    print(f"  {'':<22}{'wall/dd':>6}{'CPU/dd':>8}{'CPU/map':>9}{'':>20}{'dd':>6}{'map':>6}")

    def ratios(kind, command):
        wall = medians[kind][command] / medians[kind]["floor"]
        cpu = least_cpu[kind][command] / max(least_cpu[kind]["floor"], 0.001)
        cpu_map = least_cpu[kind][command] / max(least_cpu[kind]["map"], 0.001)
        return wall, cpu, cpu_map

    for kind, most in CENTRE_TARGETS.items():
        print(verdict_line(f"centre {kind}", *ratios(kind, "centre"), most))
    for kind in medians:
        print(verdict_line(f"-n0 {kind}", *ratios(kind, "copy"), COPY_TARGET))
    print("The least work of moving every line, shift copy, against dd (CPU time): a")
    print("centre target under it asks centring to cost less than finding each line's")
    print("end and writing the line after its blanks, with nothing measured")
    for kind, most in CENTRE_TARGETS.items():
        shift = least_cpu[kind]["shift"] / max(least_cpu[kind]["floor"], 0.001)
        under = "  the target is under it" if most < shift else ""
        print(f"  {'shift ' + kind:<22}{shift:>14.2f}   target <= {most:<5g}{under}".rstrip())


def print_baseline(least_cpu, cpus):
    """Centring CPU time against the baseline's, timed in the same rounds: the
    ratio of the least times, and the median of the rounds' own ratios, each
    round's two runs having met the same load."""
    print("Against the baseline (--baseline), timed in the same rounds:")
    print("centre CPU time, least of the rounds, seconds; and the median of each round's ratio")
    header = f"{'kind':<10} |{'before':>8}{'now':>8} |{'now/before':>11}{'by round':>10}"
    print(header)
    print("-" * len(header))
    for kind, t in least_cpu.items():
        ratio = t["centre"] / max(t["before"], 0.001)
        c = cpus[kind]
        by_round = statistics.median(
            now / max(before, 0.001) for now, before in zip(c["centre"], c["before"])
        )
        note = "  slower" if ratio > 1 or by_round > 1 else ""
        print(
            f"{kind:<10} |{t['before']:>8.3f}{t['centre']:>8.3f} |{ratio:>11.2f}"
            f"{by_round:>10.2f}{note}"
        )


def main():
    times_path, memory_path, rounds, slice_bytes, load_before, load_after = sys.argv[1:7]
    medians, least_cpu, cpus = read_times(times_path)
    per_kind, whole = read_memory(memory_path)
    slice_mb = int(slice_bytes) / 1e6

    header = (
        f"{'kind':<10} {'MB':>5} |{'centre':>8}{'-n0':>8}{'tty':>8}{'dd':>8}{'map':>8}{'cat':>8}{'mawk':>8} |"
        f"{'centre/dd':>10}{'-n0/dd':>8}{'tty/centre':>11}{'mawk/centre':>12} |"
        f"{f'RSS {slice_mb:g}MB':>10}{'RSS full':>9}{'-n0 full':>9}"
    )
    print(f"midline benchmark: median of {rounds} interleaved rounds; stdin and sink regular files")
    print(f"load average {load_before} before timing, {load_after} after")
    print()
    print(f"{'':<17}|{'MB/s of input':^56} |{'ratio of wall times':^41} |{'peak RSS, KB':^28}")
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
        print(f"{'byte kinds':<10} {nbytes / 1e6:>5.1f} |{'':>56} |{'':>41} |{'':>10}{rss:>9}")
    print()
    dd_rss = max(v[4] for v in per_kind.values())
    print(f"dd's own peak RSS, for scale: {dd_rss} KB. -n0 copies without centring;")
    print("dd bs=128K is the floor; map is map_copy, the floor of a filter that maps its")
    print("input; shift is shift_copy, which maps its input too and writes every line")
    print("after the blanks that centre its bytes, measuring nothing else;")
    print("cat may copy inside the kernel and is shown for reference.")
    print("tty: midline FILE >SINK with a terminal on standard input (through script,")
    print("whose own time, that of script -c true, is taken off), as typed at a shell.")
    print(TARGETS)
    print()
    print_cpu_table(least_cpu)
    print()
    print_verdicts(medians, least_cpu)
    print()
    if all("before" in t for t in least_cpu.values()):
        print_baseline(least_cpu, cpus)
        print()
    print("UTF-8 kinds against prose: centre time over prose's centre time, inputs of one size")
    for kind, most in UTF8_TARGETS:
        ratio = medians[kind]["centre"] / medians["prose"]["centre"]
        print(f"  {kind + '/prose':<16}{ratio:>6.2f}   target <= {most:<4g} {verdict(ratio, most)}")
    print()
    print("The same prose with other options: centre CPU time over prose's (least of the rounds)")
    for kind, options, most in SAME_TEXT_TARGETS:
        ratio = least_cpu[kind]["centre"] / least_cpu["prose"]["centre"]
        print(
            f"  {kind + ' (' + options + ')':<16}{ratio:>6.2f}   target <= {most:<4g} "
            f"{verdict(ratio, most)}"
        )


if __name__ == "__main__":
    main()
