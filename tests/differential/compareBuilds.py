#!/usr/bin/env python3
"""Random sessions through two builds of tarsk, compared line for line.

Writes COUNT random sessions (assignments, expressions and listings over a few names,
with literals from the whole range of doubles, subnormal and huge ones among them),
feeds each to both programs and compares their standard output and exit status. The
text of a NaN is the platform's (0/0 prints -nan on x86 and nan on ARM and s390x), so
both outputs have the sign of every NaN on a result line folded before the comparison;
every other byte must be equal. A program is a command line, such as a cross build's
tests/tarsk-under-emulator. The sessions that differ are written to OUT (with both
outputs) so that they can be run again by hand.

usage: compareBuilds.py [--count N] [--seed S] [--jobs J] [--out DIR] REFERENCE OTHER
"""
import argparse
import concurrent.futures
import os
import random
import re
import shlex
import subprocess
import sys

NAMES = ["a", "b", "c", "x", "Y1", "q_2", "zeta", "d1"]
LITERALS = ["0", "1", "2", "3", "7", "8", "10", "0.5", ".5e-3", "1e15", "1e16", "1e308",
            "1.7976931348623157e308", "1e999", "4.9e-324", "2.2250738585072011e-308",
            "2.4703282292062328e-324", "1e-320", "0.1", "1.", "123456789012345678"]


def literal(rng):
    """A number literal: a fixed one, a small integer, or random digits and exponent."""
    pick = rng.random()
    if pick < 0.3:
        return rng.choice(LITERALS)
    if pick < 0.55:
        return str(rng.randint(0, 99))
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 19)))
    text = digits[:1] + "." + digits[1:] if len(digits) > 1 and rng.random() < 0.7 else digits
    if rng.random() < 0.8:
        exponent = rng.randint(0, 20) if rng.random() < 0.7 else rng.randint(0, 330)
        text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(exponent)
    return text


def blank(rng):
    return rng.choice(["", "", "", " ", "  ", "\t"])


def operand(rng, depth):
    """A factor: an optionally signed number, name or bracketed sum."""
    sign = rng.choice(["", "", "", "-", "+", "- "])
    pick = rng.random()
    if depth > 0 and pick < 0.25:
        body = "(" + blank(rng) + expression(rng, depth - 1) + blank(rng) + ")"
    elif pick < 0.6:
        body = rng.choice(NAMES)
    else:
        body = literal(rng)
    if rng.random() < 0.15:
        exponent = rng.choice(["2", "3", "-1", "0.5", "-0.5", "1/3", "20", "-13", "0",
                               "(- 12/-17)", literal(rng), rng.choice(NAMES)])
        body += blank(rng) + "^" + blank(rng) + exponent
    return sign + body


def expression(rng, depth=2):
    """A sum of products of a few operands."""
    text = operand(rng, depth)
    for _ in range(rng.randint(0, 3)):
        text += blank(rng) + rng.choice("+-*/") + blank(rng) + operand(rng, depth)
    return text


def line(rng):
    pick = rng.random()
    if pick < 0.6:
        return rng.choice(NAMES) + blank(rng) + "=" + blank(rng) + expression(rng)
    if pick < 0.93:
        return expression(rng)
    if pick < 0.97:
        return "!"
    return "!" + rng.choice(NAMES)


def session(rng):
    return "".join(line(rng) + "\n" for _ in range(rng.randint(3, 25)))


NAN_ON_RESULT_LINE = re.compile(rb"^(>> [^ =]*= )-nan$", re.MULTILINE)


def run(program, text):
    done = subprocess.run(program, input=text.encode(), capture_output=True, timeout=300)
    return done.returncode, NAN_ON_RESULT_LINE.sub(rb"\1nan", done.stdout)


def compare(reference, other, text):
    return run(reference, text) == run(other, text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--count", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out", default="differences")
    parser.add_argument("reference")
    parser.add_argument("other")
    args = parser.parse_args()
    reference, other = shlex.split(args.reference), shlex.split(args.other)
    rng = random.Random(args.seed)
    sessions = [session(rng) for _ in range(args.count)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        equal = list(pool.map(lambda text: compare(reference, other, text), sessions))
    differing = [i for i, same in enumerate(equal) if not same]
    for i in differing:
        os.makedirs(args.out, exist_ok=True)
        base = os.path.join(args.out, f"session-{args.seed}-{i}")
        with open(base + ".in", "w") as file:
            file.write(sessions[i])
        for name, program in (("reference", reference), ("other", other)):
            with open(f"{base}.{name}", "wb") as file:
                file.write(run(program, sessions[i])[1])
    lines = sum(text.count("\n") for text in sessions)
    print(f"{args.count} sessions ({lines} lines, seed {args.seed}): "
          f"{len(differing)} differ" + (f", written to {args.out}/" if differing else ""))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
