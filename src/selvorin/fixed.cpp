#include "selvorin/fixed.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"
#include "numeric/double_bits.hpp"
#include "numeric/u128.hpp"

namespace selvorin {

namespace {

constexpr int decimals = 5;          // places after the point
constexpr int max_significant = 18;  // digits that carry the value

// Magnitudes at or above 10^13 have more than 18 significant digits before
// the 5th decimal: they are rounded at the 18th significant digit instead.
std::string large_magnitude(std::string_view digits, int exponent) {
  // digits: "d.ddddddddddddddddd", the value is digits x 10^exponent
  std::string all;
  all.reserve(max_significant);
  for (const char c : digits) {
    if (c != '.') all.push_back(c);
  }
  const int before_point = exponent + 1;
  std::string text;
  if (before_point >= max_significant) {
    text = all;
    text.append(static_cast<std::size_t>(before_point - max_significant), '0');
    text += '.';
    text.append(decimals, '0');
    return text;
  }
  text = all.substr(0, static_cast<std::size_t>(before_point));
  text += '.';
  text += all.substr(static_cast<std::size_t>(before_point));
  text.append(static_cast<std::size_t>(decimals - (max_significant - before_point)), '0');
  return text;
}

// The magnitude (not negative, finite) without sign or padding.
std::string magnitude_text(double magnitude) {
  char buffer[400];
  // 18 significant digits, exactly rounded; the exponent after rounding tells
  // which of the two rounding places is the coarser.
  const auto sci =
      common::format_scientific(buffer, buffer + sizeof buffer, magnitude, max_significant - 1);
  const std::string_view sci_text(buffer, static_cast<std::size_t>(sci.ptr - buffer));
  const std::size_t e = sci_text.find('e');
  int exponent = 0;
  const char* first = sci_text.data() + e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, sci_text.data() + sci_text.size(), exponent);
  if (exponent >= max_significant - decimals) {
    return large_magnitude(sci_text.substr(0, e), exponent);
  }
  const auto fix = common::format_fixed(buffer, buffer + sizeof buffer, magnitude, decimals);
  return std::string(buffer, fix.ptr);
}

bool all_zero_digits(std::string_view text) {
  return text.find_first_of("123456789") == std::string_view::npos;
}

// The report's form of any double: the exact digits from the library, then
// the sign and the padding.
std::string any_value(double value, int width) {
  std::string body;
  bool negative = false;
  if (std::isnan(value)) {
    body = "nan";
  } else if (std::isinf(value)) {
    body = "inf";
    negative = value < 0;
  } else {
    body = magnitude_text(std::fabs(value));
    // A value that rounds to zero prints without a sign, -0.0 included.
    negative = std::signbit(value) && !all_zero_digits(body);
  }
  const std::size_t length = body.size() + (negative ? 1 : 0);
  const std::size_t field = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string text(length < field ? field - length : 0, ' ');
  if (negative) text.push_back('-');
  text.append(body);
  return text;
}

// Below 2^40 a double has at most 13 digits before the point, so the 5th
// decimal is the coarser rounding place, and it is written out in integer
// arithmetic. value = m 2^-shift with m < 2^53 and shift >= 13 here.
constexpr std::uint32_t small_exponent_limit = numeric::double_bits::bias + 40;  // 2^40's field
constexpr std::uint64_t scale = 100000;                                          // 10^decimals

bool is_small(numeric::double_bits bits) { return bits.biased_exponent() < small_exponent_limit; }

// |value| 10^5 rounded to an integer, ties to even on the exact value, for
// |value| < 2^40: m 10^5 2^-shift, the remainder of the shift against its half.
std::uint64_t scaled_magnitude(numeric::double_bits bits) {
  namespace wide = numeric::wide;
  const std::uint32_t field = bits.biased_exponent();
  // A normal double is sig53 2^(field - 1075), a subnormal fraction 2^-1074.
  const std::uint64_t m = field == 0 ? bits.fraction() : bits.sig53();
  const unsigned shift = field == 0 ? 1074 : 1075 - field;
  // m 10^5 < 2^70: beyond a shift of 70 it is below the half, rounding to 0.
  if (shift > 70) return 0;
  const numeric::u128 product = wide::product(m, scale);
  const std::uint64_t quotient = wide::low(wide::shift_right(product, shift));  // below 2^57
  const numeric::u128 rest = wide::sub(product, wide::shift_left(wide::widen(quotient), shift));
  const numeric::u128 half = wide::shift_left(wide::widen(1), shift - 1);
  const bool up = wide::less(half, rest) || (rest == half && (quotient & 1) != 0);
  return quotient + (up ? 1 : 0);
}

// The digits of scaled / 10^5, the point before the last five, written
// backwards to end at `end`: the first character.
char* scaled_digits(char* end, std::uint64_t scaled) {
  char* first = end;
  for (int k = 0; k < decimals; ++k) {
    *--first = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  *--first = '.';
  do {
    *--first = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
  return first;
}

void append_small(std::string& text, numeric::double_bits bits, int width) {
  const std::uint64_t scaled = scaled_magnitude(bits);
  char buffer[24];  // a sign, 13 digits, the point and 5 decimals
  char* const end = buffer + sizeof buffer;
  char* first = scaled_digits(end, scaled);
  // A value that rounds to zero prints without a sign, -0.0 included.
  if (bits.sign() && scaled != 0) *--first = '-';
  const auto length = static_cast<int>(end - first);
  if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
  text.append(first, end);
}

}  // namespace

void append_fixed5(std::string& text, double value, int width) {
  const numeric::double_bits bits(value);
  if (is_small(bits)) {
    append_small(text, bits, width);
  } else {
    text += any_value(value, width);
  }
}

std::string fixed5(double value, int width) {
  std::string text;
  append_fixed5(text, value, width);
  return text;
}

}  // namespace selvorin
