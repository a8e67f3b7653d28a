#include "common/nearest_double.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace common {

namespace {

// A natural number in base 2^32, least significant limb first.
class Big {
 public:
  explicit Big(std::uint64_t n = 0) {
    while (n != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(n));
      n >>= 32;
    }
  }

  // *this = *this * factor + add
  void multiply_add(std::uint32_t factor, std::uint32_t add = 0) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }

  // *this *= 5^k
  void times_power_of_5(int k) {
    constexpr std::uint32_t five_13 = 1220703125;  // 5^13, the largest below 2^32
    for (; k >= 13; k -= 13) multiply_add(five_13);
    std::uint32_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    multiply_add(rest);
  }

  // *this *= 2^k
  void shift_left(int k) {
    if (limbs_.empty()) return;
    const int whole = k / 32;
    const int bits = k % 32;
    if (bits != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - bits);
        limb = (limb << bits) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(whole), 0);
  }

  // -1, 0 or 1 as a < b, a == b, a > b
  friend int compare(const Big& a, const Big& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t k = a.limbs_.size(); k-- > 0;) {
      if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] < b.limbs_[k] ? -1 : 1;
    }
    return 0;
  }

  bool zero() const { return limbs_.empty(); }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// A decimal as digits x 10^exponent, the digits cut after `kept` with
// `sticky` telling whether any that were cut is not 0. 800 digits decide
// every case: a point halfway between two doubles has at most 767
// significant digits, all within the first 800 of a number that near it.
struct Decimal {
  static constexpr int kept = 800;
  Big digits;
  int count = 0;        // significant digits in `digits`
  long exponent = 0;    // of the last digit kept
  bool sticky = false;  // a digit that was cut is not 0
};

constexpr long exponent_limit = 100000;  // far beyond any double's: saturated there

Decimal parse(const char* c, const char* last) {
  Decimal d;
  long dropped = 0;  // digits before the point that were cut (each a power of ten)
  bool after_point = false;
  std::uint32_t chunk = 0;
  int chunk_digits = 0;
  for (; c != last; ++c) {
    if (*c == '.') {
      after_point = true;
      continue;
    }
    if (*c < '0' || *c > '9') break;
    const int digit = *c - '0';
    if (d.count == 0 && digit == 0) {
      if (after_point) --d.exponent;  // a leading zero after the point
      continue;
    }
    if (d.count < Decimal::kept) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digit);
      if (++chunk_digits == 9) {
        d.digits.multiply_add(1000000000, chunk);
        chunk = 0;
        chunk_digits = 0;
      }
      ++d.count;
      if (after_point) --d.exponent;
    } else {
      d.sticky = d.sticky || digit != 0;
      if (!after_point) ++dropped;
    }
  }
  if (chunk_digits > 0) {
    std::uint32_t scale = 1;
    for (int k = 0; k < chunk_digits; ++k) scale *= 10;
    d.digits.multiply_add(scale, chunk);
  }
  d.exponent += dropped;
  if (c != last && (*c == 'e' || *c == 'E')) {
    ++c;
    const bool negative = c != last && *c == '-';
    if (c != last && (*c == '-' || *c == '+')) ++c;
    long e = 0;
    for (; c != last && *c >= '0' && *c <= '9'; ++c) {
      if (e < exponent_limit) e = e * 10 + (*c - '0');
    }
    d.exponent += negative ? -e : e;
  }
  if (d.exponent > exponent_limit) d.exponent = exponent_limit;
  if (d.exponent < -exponent_limit) d.exponent = -exponent_limit;
  return d;
}

// A non-negative finite double as m x 2^q with m an integer.
struct Binary {
  std::uint64_t m;
  int q;
};

Binary binary_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  const int biased = static_cast<int>(b >> 52);
  const std::uint64_t fraction = b & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};  // subnormal (or zero)
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// The sign of d - n x 2^p, exactly.
int compare(const Decimal& d, std::uint64_t n, int p) {
  // d = digits x 2^e x 5^e, the other n x 2^p: both multiplied until every
  // power is a whole one.
  const long e = d.exponent;
  Big left = d.digits;
  Big right(n);
  const long two = e < p ? e : p;  // the smaller power of 2, taken out of both
  left.shift_left(static_cast<int>(e - two));
  right.shift_left(static_cast<int>(p - two));
  if (e >= 0) {
    left.times_power_of_5(static_cast<int>(e));
  } else {
    right.times_power_of_5(static_cast<int>(-e));
  }
  const int sign = compare(left, right);
  return sign == 0 && d.sticky ? 1 : sign;
}

// The sign of d - (a + b) / 2 for neighbours a < b.
int compare_with_midpoint(const Decimal& d, double a, double b) {
  const Binary x = binary_of(a);
  const Binary y = binary_of(b);
  // (mx 2^qx + my 2^qy) / 2 with qx <= qy (a binade at most apart)
  const int q = x.q < y.q ? x.q : y.q;
  const std::uint64_t sum = (x.m << (x.q - q)) + (y.m << (y.q - q));
  return compare(d, sum, q - 1);
}

bool even(double x) { return (binary_of(x).m & 1) == 0; }

}  // namespace

NearestDouble nearest_double(const char* first, const char* last, double guess) {
  const Decimal d = parse(first, last);
  if (d.digits.zero()) return {0.0, false};
  // Far out: at least 10^310, or below 10^-330 (under half the least double).
  const long leading = d.exponent + d.count;  // 10^(leading-1) <= d < 10^leading
  if (leading > 310) return {std::numeric_limits<double>::infinity(), true};
  if (leading < -330) return {0.0, true};
  constexpr double largest = std::numeric_limits<double>::max();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // Out of range by the library, or near: start from the edge on its side,
  // told by the decimal exponent of the leading digit.
  if (!(guess >= 0) || std::isinf(guess)) guess = leading > 0 ? largest : 0.0;
  for (;;) {
    const double up = std::nextafter(guess, infinity);
    if (std::isinf(up)) {
      // Above the largest double, halfway to 2^1024 rounds away.
      const int sign = compare(d, (std::uint64_t{1} << 54) - 1, 970);  // 2^1024 - 2^970
      if (sign >= 0) return {infinity, true};
    } else {
      const int sign = compare_with_midpoint(d, guess, up);
      if (sign > 0 || (sign == 0 && !even(guess))) {
        guess = up;
        continue;
      }
    }
    if (guess > 0) {
      const double down = std::nextafter(guess, 0.0);
      const int sign = compare_with_midpoint(d, down, guess);
      if (sign < 0 || (sign == 0 && !even(guess))) {
        guess = down;
        continue;
      }
    }
    break;
  }
  return {guess, guess == 0};
}

}  // namespace common
