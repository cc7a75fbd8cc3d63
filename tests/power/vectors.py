#!/usr/bin/python3
# Writes the power function's test vectors, x^y correctly rounded (to nearest, ties to
# even) by mpmath, one pair a line as hexadecimal bit patterns "x y x^y":
#   /usr/bin/python3 tests/power/vectors.py > tests/power/vectors.txt
# Debian's python3-mpmath (apt-get install python3-mpmath). The pairs come from a fixed
# seed, so running it again writes the same file.
#
# Each value is computed at 400 bits and again at 800; where either lies within 2^-300
# of a midpoint between two doubles, the candidate tie is proved exact with rational
# arithmetic (x^y = T means T^(2^m) = x^c for y = c/2^m), else the pair stops the run.
import math
import random
import struct
import sys
from fractions import Fraction
from multiprocessing import Pool

import mpmath

DBL_MAX = sys.float_info.max
TINY = 5e-324


def bits(d):
    return struct.unpack('<Q', struct.pack('<d', d))[0]


def from_bits(b):
    return struct.unpack('<d', struct.pack('<Q', b))[0]


def is_integer(y):
    return math.isfinite(y) and y == math.floor(y)


def is_odd_integer(y):
    return is_integer(y) and abs(y) < 2 ** 53 and int(y) % 2 == 1


def special(x, y):
    """C's pow where x or y is zero, infinite, NaN, 1, or x < 0; None otherwise."""
    if y == 0 or x == 1:
        return 1.0
    if math.isnan(x) or math.isnan(y):
        return math.nan
    if math.isinf(y):
        if abs(x) == 1:
            return 1.0
        return math.inf if (abs(x) < 1) == (y < 0) else 0.0
    negate = math.copysign(1, x) < 0 and is_odd_integer(y)
    if x == 0 or math.isinf(x):
        r = math.inf if (x == 0) == (y < 0) else 0.0
        return -r if negate else r
    if x < 0 and not is_integer(y):
        return math.nan
    if x < 0:
        r = positive(-x, y)
        return -r if negate else r
    return None


def dyadic(d):
    f = Fraction(d)
    return f.numerator, f.denominator


def round_fraction(v):
    """A positive rational correctly rounded to a double."""
    if v >= Fraction(2) ** 1024:
        return math.inf
    top = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** top > v:
        top -= 1
    q = max(top - 52, -1074)
    n = v / Fraction(2) ** q
    r = n.numerator // n.denominator
    rest = n - r
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and r % 2 == 1):
        r += 1
    try:
        return math.ldexp(float(r), q)
    except OverflowError:
        return math.inf


def exact_tie(x, y, candidate):
    """True when x^y equals the rational candidate exactly."""
    c, twos = dyadic(y)          # y = c / twos, twos a power of two
    if abs(c) > 4096:
        return False
    lhs = candidate ** twos
    rhs = Fraction(x) ** c
    return lhs == rhs


def round_mp(x, y, prec):
    """(double, distance of the scaled value from the nearest midpoint) at prec bits."""
    with mpmath.workprec(prec):
        v = mpmath.power(mpmath.mpf(x), mpmath.mpf(y))
        if v == 0:
            return 0.0, None, None
        if mpmath.isinf(v) or v >= mpmath.mpf(2) ** 1024:
            return math.inf, None, None
        m, e = mpmath.frexp(v)
        top = e - 1
        q = max(top - 52, -1074)
        n = mpmath.ldexp(v, -q)
        r = int(mpmath.floor(n))
        rest = n - r
        gap = abs(rest - mpmath.mpf(0.5))
        if rest > 0.5:
            r += 1
        try:
            d = math.ldexp(float(r), q)
        except OverflowError:
            d = math.inf
        return d, gap, (r, q, n)


def positive(x, y):
    """x^y for x > 0 finite, x != 1, y finite nonzero."""
    results = []
    for prec in (400, 800):
        d, gap, info = round_mp(x, y, prec)
        if gap is not None and gap < mpmath.mpf(2) ** -300:
            # A candidate tie: (floor(n) + 1/2) 2^q.
            n = info[2]
            base = int(mpmath.floor(n))
            candidate = (Fraction(base) + Fraction(1, 2)) * Fraction(2) ** info[1]
            if not exact_tie(x, y, candidate):
                raise RuntimeError('undecided pair %r %r' % (x, y))
            d = round_fraction(candidate)
        results.append(d)
    if results[0] != results[1]:
        raise RuntimeError('precisions disagree for %r %r' % (x, y))
    return results[0]


def reference(pair):
    x, y = pair
    r = special(x, y)
    if r is None:
        r = positive(x, y)
    return '%x %x %x' % (bits(x), bits(y), bits(r))


def log_uniform(rng, lo_exp, hi_exp):
    return math.ldexp(1 + rng.random(), rng.randint(lo_exp, hi_exp))


def pairs():
    rng = random.Random(20261224)
    out = []
    # Every integer power a^b, 2 <= a < 200, that fits a double: its exact ties among them.
    for a in range(2, 200):
        b = 1
        while a ** b <= DBL_MAX:
            out.append((float(a), float(b)))
            b += 1
    # Some of them negated, and their reciprocals.
    for a in range(2, 200, 7):
        for b in range(1, 40, 3):
            out.append((-float(a), float(b)))
            out.append((float(a), -float(b)))
    # Real powers over the whole range: y ln x uniform in [-745, 710].
    for _ in range(30000):
        x = log_uniform(rng, -1074, 1023)
        if x == 1:
            continue
        t = rng.uniform(-745.2, 709.8)
        out.append((x, t / math.log(x)))
    # Base 0.01..1000, exponent -300..300.
    for _ in range(20000):
        out.append((rng.uniform(0.01, 1000), rng.uniform(-300, 300)))
    # Subnormal results, and the edge of zero.
    for _ in range(8000):
        x = log_uniform(rng, -60, 60)
        if x == 1:
            continue
        out.append((x, rng.uniform(-745.2, -708.3) / math.log(x)))
    # Near overflow.
    for _ in range(5000):
        x = log_uniform(rng, -60, 60)
        if x == 1:
            continue
        out.append((x, rng.uniform(700, 709.8) / math.log(x)))
    # Bases near 1, with exponents large enough to matter.
    for _ in range(10000):
        d = math.ldexp(rng.randint(1, 1 << 20), -52 - rng.randint(0, 40)) * rng.choice((1, -1))
        x = 1 + d
        if x == 1:
            continue
        out.append((x, rng.uniform(-745, 709) / math.log(x) * rng.choice((1, 1, 1e-3, 1e-9))))
    # Huge and tiny exponents.
    for _ in range(5000):
        x = log_uniform(rng, -1074, 1023) if rng.random() < 0.5 else 1 + rng.choice((1, -1)) * math.ldexp(1, -rng.randint(1, 53))
        y = math.ldexp(1 + rng.random(), rng.choice((rng.randint(60, 1023), -rng.randint(40, 1074))))
        out.append((x, y * rng.choice((1, -1))))
    # Subnormal bases.
    for _ in range(3000):
        x = from_bits(rng.randint(1, (1 << 52) - 1))
        out.append((x, rng.uniform(-1.4, 0.95) * rng.choice((1, 0.01, 0.3))))
    # Random bases of either sign, integral exponents.
    for _ in range(5000):
        x = log_uniform(rng, -30, 30) * rng.choice((1, -1))
        out.append((x, float(rng.randint(-60, 60))))
    # Exact results and ties: perfect squares and fourth powers to exponents k/2 and k/4.
    for _ in range(3000):
        m = rng.choice((1, 2))
        z = rng.randint(2, (1 << (26 >> (m - 1))) - 1)
        x = math.ldexp(float(z ** (2 ** m)), rng.randint(-40, 40) * 2 ** m)
        if x == 1 or not math.isfinite(x) or x == 0:
            continue
        c = rng.choice((1, 3, 5, 7, -1, -3)) + 2 ** m * rng.randint(0, 3)
        if c % 2 == 0:
            c += 1
        out.append((x, c / 2 ** m))
    # Ties of that kind: z^3 of exactly 54 bits, x = z^2.
    for z in range(262143, 262143 - 2 * 3000, -2):
        if (z ** 3).bit_length() == 54:
            out.append((float(z * z), 1.5))
    # The special cases, every pair of these.
    specials = [0.0, -0.0, math.inf, -math.inf, math.nan, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0,
                3.0, -3.0, 2.5, -2.5, TINY, -TINY, DBL_MAX, -DBL_MAX, 2.0 ** -1022, 1e300, -1e-300,
                2.0 ** 53, -2.0 ** 53, 2.0 ** 53 + 2, -(2.0 ** 52 + 1)]
    for x in specials:
        for y in specials:
            out.append((x, y))
    return out


if __name__ == '__main__':
    todo = pairs()
    with Pool(4) as pool:
        lines = pool.map(reference, todo, chunksize=500)
    sys.stdout.write('\n'.join(lines) + '\n')
