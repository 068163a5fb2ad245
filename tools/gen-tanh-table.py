#!/usr/bin/env python3
"""Prints the rows of the fast tanh's table (source/Plugin/TanhTable.cpp).

Row 0 is odd, a*Q(a^2), with Q a degree-4 Chebyshev fit to tanh(sqrt(s))/sqrt(s) on
0 <= s <= 1/256, so tanh(0) is exactly 0. Rows 1 to 319 are degree-9 Chebyshev fits to
tanh(m + t) for |t| <= 1/32 around the middle m of [k/16, (k+1)/16). Fitted with 34
digits (mpmath, Debian's python3-mpmath) and rounded to doubles; each row is
{m, c0, ..., c9} with tanh(a) = sum of c_j (a - m)^j.

    tools/gen-tanh-table.py > rows.txt   # then compare with the table's rows
"""
import mpmath

mpmath.mp.dps = 34
INTERVALS = 320
HALF_WIDTH = mpmath.mpf(1) / 32


def row_zero():
    q = mpmath.chebyfit(lambda s: mpmath.tanh(mpmath.sqrt(s)) / mpmath.sqrt(s),
                        [0, mpmath.mpf(1) / 256], 5)
    coefficients = [0.0] * 10
    for j, c in enumerate(reversed(q)):
        coefficients[2 * j + 1] = float(c)
    return [0.0] + coefficients


def row(k):
    middle = (2 * mpmath.mpf(k) + 1) / 32
    poly = mpmath.chebyfit(lambda t: mpmath.tanh(middle + t), [-HALF_WIDTH, HALF_WIDTH], 10)
    return [float(middle)] + [float(c) for c in reversed(poly)]


for k in range(INTERVALS):
    values = row_zero() if k == 0 else row(k)
    print("    {" + ", ".join(repr(v) for v in values) + "},")
