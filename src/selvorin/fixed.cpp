#include "selvorin/fixed.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"

namespace selvorin {

namespace {

constexpr int decimals = 5;         // places after the point
constexpr int max_significant = 18; // digits that carry the value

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
  const auto sci = common::format_scientific(buffer, buffer + sizeof buffer, magnitude,
                                            max_significant - 1);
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

}  // namespace

std::string fixed5(double value, int width) {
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

}  // namespace selvorin
