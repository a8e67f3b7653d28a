#!/usr/bin/env python3
"""The tables the number text tests hold the program's reading and writing
against, from Python's own (correctly rounded) float() and '%.{p}g':

  decimals.txt  TEXT BITS   the double nearest each decimal TEXT (BITS in
                            hexadecimal; "out" where it is beyond the range
                            of a double or rounds to zero)
  shortest.txt  BITS TEXT   the shortest '%.{p}g', p = 1..17, that reads
                            back as the double of BITS

Run: python3 tools/reference/number_text_tables.py testdata/number_text
"""
import random
import struct
import sys
from fractions import Fraction
from pathlib import Path

rng = random.Random(20270104)


def bits_of(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def double_of(b):
    return struct.unpack('<d', struct.pack('<Q', b))[0]


def exact_decimal(f):
    """The exact decimal of a Fraction whose denominator is a power of two."""
    n, d = f.numerator, f.denominator
    k = d.bit_length() - 1
    assert d == 1 << k
    digits = str(n * 5 ** k)
    if k == 0:
        return digits
    digits = digits.rjust(k + 1, '0')
    return digits[:-k] + '.' + digits[-k:]


def nearest(text):
    """float(text), with 'out' where it overflows or rounds to zero."""
    x = float(text)
    if x == float('inf') or (x == 0 and Fraction(text) != 0):
        return 'out'
    return '%016x' % bits_of(x)


def decimals():
    cases = ['5.877476912315089e+37', '1.2', '0.012277471', '4e-320', '1e-400', '1e400',
             '1.7976931348623157e308', '1.7976931348623158e308', '1.797693134862316e308',
             '2.4703282292062327e-324', '2.4703282292062328e-324', '4.9406564584124654e-324',
             '2.2250738585072011e-308', '2.2250738585072012e-308', '9007199254740993',
             '0.' + '0' * 400 + '1', '1' + '0' * 400 + 'e-400', '123456789012345678901234567890']
    # Between the largest double and 2^1024: halfway rounds to infinity.
    top = Fraction(2 ** 1024 - 2 ** 970)
    cases += [exact_decimal(top), exact_decimal(top) + '1', exact_decimal(top - 1)]
    # The least double's half: ties to even, 0.
    half_least = Fraction(1, 2 ** 1075)
    cases += [exact_decimal(half_least), exact_decimal(half_least) + '1']
    # 16- and 17-digit decimals of every size, large exponents most.
    for _ in range(3000):
        digits = rng.choice([16, 17])
        mantissa = rng.randrange(10 ** (digits - 1), 10 ** digits)
        exponent = rng.choice([rng.randrange(-340, 310), rng.randrange(200, 309),
                               rng.randrange(-330, -280)])
        cases.append('%d.%se%+d' % (mantissa // 10 ** (digits - 1),
                                    str(mantissa)[1:], exponent))
    # Points halfway between neighbouring doubles, exactly (a fraction's
    # ends in 5), and a hair either side: the cases a one-ulp error shows in.
    for _ in range(400):
        b = rng.randrange(1, 0x7fefffffffffffff)
        if rng.random() < 0.5:  # the report's sizes
            b = bits_of(rng.uniform(-3, 3)) & 0x7fffffffffffffff
        a = Fraction(double_of(b))
        c = Fraction(double_of(b + 1))
        half = (a + c) / 2
        mid = exact_decimal(half)
        below = mid[:-1] + '4' + '9' * 20 if '.' in mid else str(int(mid) - 1)  # a hair below
        cases += [mid, mid + ('000001' if '.' in mid else '.000001'), below]
    lines = []
    for text in cases:
        lines.append('%s %s' % (text, nearest(text)))
    return lines


def shortest(x):
    for p in range(1, 18):
        text = '%.*g' % (p, x)
        if float(text) == x:
            return text
    raise AssertionError


def shortest_table():
    values = [0.0, -0.0, 1.2, -1.04935751, 0.1, 100.0, 1e21, 1e22, 1e23, 5e-324, 2 ** -1022,
              1.7976931348623157e308, 5.877476912315089e+37, 123456.000005, 0.000005,
              0.00001, 0.0001, 0.001, 123456789012345680.0, 1e16, 1e17, 9007199254740993.0]
    for _ in range(2500):  # bit patterns of every exponent
        x = double_of(rng.getrandbits(64))
        if x == x and abs(x) != float('inf'):
            values.append(x)
    for _ in range(1500):  # the report's and the CSV's sizes
        values.append(rng.uniform(-3, 3) * 10 ** rng.randrange(-6, 7))
    for e in range(-330, 310):  # each power of ten's neighbours
        x = float('1e%d' % e)
        if x != 0 and x != float('inf'):
            values += [x, double_of(bits_of(x) + 1), double_of(bits_of(x) - 1)]
    return ['%016x %s' % (bits_of(x), shortest(x)) for x in values]


def main():
    out = Path(sys.argv[1])
    header = '# made by tools/reference/number_text_tables.py\n'
    (out / 'decimals.txt').write_text(header + '\n'.join(decimals()) + '\n')
    (out / 'shortest.txt').write_text(header + '\n'.join(shortest_table()) + '\n')


if __name__ == '__main__':
    main()
