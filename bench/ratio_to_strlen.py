#!/usr/bin/env python3
"""Runs a page-parser benchmark program several times, interleaved at random,
and prints each parser's best time next to the best time of strlen over the
same page, and their ratio. The best of several runs is what a busy or shared
machine measures most steadily.

    bench/ratio_to_strlen.py PROGRAM [FILTER] [REPETITIONS]

The strlen benchmark of a parser benchmark is the one with the same arguments
named "Strlen" + its name (bench_lyrics), or named in STRLEN_OF (bench_covers).
"""
import collections
import json
import subprocess
import sys

STRLEN_OF = {"BM_ListCovers": "BM_StrlenListPage", "BM_GetImageURL": "BM_StrlenViewPage"}


def split(name):
    base, _, args = name.partition("/")
    return base, args


def strlen_name(name):
    base, args = split(name)
    strlen_base = STRLEN_OF.get(base, "Strlen" + base)
    return strlen_base + ("/" + args if args else "")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    name_filter = sys.argv[2] if len(sys.argv) > 2 else "."
    repetitions = sys.argv[3] if len(sys.argv) > 3 else "7"
    run = subprocess.run(
        [program, "--benchmark_filter=" + name_filter,
         "--benchmark_repetitions=" + repetitions,
         "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
         "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    best = collections.OrderedDict()
    for result in json.loads(run.stdout)["benchmarks"]:
        if result.get("run_type") == "iteration":
            name = result["run_name"]
            best[name] = min(best.get(name, float("inf")), result["real_time"])
    for name in sorted(best):
        if "Strlen" in name:
            continue
        line = f"{name:40s} {best[name]:10.1f} us"
        baseline = best.get(strlen_name(name))
        if baseline:
            line += f"   strlen {baseline:8.1f} us   {best[name] / baseline:5.1f}x"
        print(line)


if __name__ == "__main__":
    main()
