#include "common/number_text.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// The standard library's floating-point <charconv> is whole (precision,
// shortest form and reading) where it says so. SELVORIN_CHARCONV_FALLBACK
// builds the C library's forms anyway, to try them on any machine.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && \
    !defined(SELVORIN_CHARCONV_FALLBACK)
#define SELVORIN_STD_FLOAT_CHARCONV 1
#else
#define SELVORIN_STD_FLOAT_CHARCONV 0
#endif

namespace common {

namespace {

// printf with one double into [first, last); value_too_large when it does
// not fit, as std::to_chars.
std::to_chars_result print(char* first, char* last, const char* format, int precision,
                           double value) {
  // Enough for any double with up to largest_precision places:
  // sign, 309 digits, point, places, exponent.
  std::array<char, 16 + 309 + largest_precision> buffer;
  if (precision < 0 || precision > largest_precision) return {last, std::errc::invalid_argument};
  const int length = std::snprintf(buffer.data(), buffer.size(), format, precision, value);
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    return {last, std::errc::value_too_large};
  }
  if (length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer.data(), static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using Format = std::to_chars_result (*)(char*, char*, double, int);
using Read = std::from_chars_result (*)(const char*, const char*, double&);

// The shortest "%.{p}g" for p from `from` to 17 that reads back as the value.
std::to_chars_result shortest_from(char* first, char* last, double value, int from, Format general,
                                   Read read) {
  if (!std::isfinite(value)) return general(first, last, value, 1);
  constexpr int round_trip_digits = 17;  // always enough for a double
  for (int p = from; p < round_trip_digits; ++p) {
    const std::to_chars_result written = general(first, last, value, p);
    if (written.ec != std::errc()) return written;
    double back = 0;
    const std::from_chars_result got = read(first, written.ptr, back);
    if (got.ec == std::errc() && same_double(back, value)) return written;
  }
  return general(first, last, value, round_trip_digits);
}

#if SELVORIN_STD_FLOAT_CHARCONV
// The significant digits of a number in std::to_chars's shortest scientific
// form, fewer than which no "%.{p}g" reads back.
int significant_digits(const char* first, const char* last) {
  int digits = 0;
  int trailing_zeros = 0;
  bool leading = true;
  for (const char* c = first; c != last && *c != 'e'; ++c) {
    if (*c < '0' || *c > '9') continue;
    if (leading && *c == '0') continue;
    leading = false;
    ++digits;
    trailing_zeros = *c == '0' ? trailing_zeros + 1 : 0;
  }
  return digits - trailing_zeros > 0 ? digits - trailing_zeros : 1;
}
#endif

}  // namespace

namespace fallback {

std::to_chars_result format_fixed(char* first, char* last, double value, int precision) {
  return print(first, last, "%.*f", precision, value);
}

std::to_chars_result format_scientific(char* first, char* last, double value, int precision) {
  return print(first, last, "%.*e", precision, value);
}

std::to_chars_result format_general(char* first, char* last, double value, int precision) {
  return print(first, last, "%.*g", precision, value);
}

std::to_chars_result format_shortest(char* first, char* last, double value) {
  return shortest_from(first, last, value, 1, fallback::format_general, fallback::read_double);
}

std::from_chars_result read_double(const char* first, const char* last, double& value) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  // strtod takes blanks, a plus sign and hexadecimal that from_chars does not.
  if (digits == last || *digits == ' ' || *digits == '+' ||
      std::strchr("\t\n\v\f\r", *digits) != nullptr) {
    return {first, std::errc::invalid_argument};
  }
  if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    value = first == digits ? 0.0 : -0.0;  // from_chars reads the "0" alone
    return {digits + 1, std::errc()};
  }
  const std::string text(first, last);  // strtod needs the end marked
  char* end = nullptr;
  errno = 0;
  const double got = std::strtod(text.c_str(), &end);
  const std::size_t used = static_cast<std::size_t>(end - text.c_str());
  if (used == 0) return {first, std::errc::invalid_argument};
  // ERANGE also comes with a subnormal result, which from_chars keeps.
  if (errno == ERANGE && (std::isinf(got) || got == 0)) {
    return {first + used, std::errc::result_out_of_range};
  }
  value = got;
  return {first + used, std::errc()};
}

}  // namespace fallback

#if SELVORIN_STD_FLOAT_CHARCONV

std::to_chars_result format_fixed(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}

std::to_chars_result format_scientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}

std::to_chars_result format_general(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision);
}

std::to_chars_result format_shortest(char* first, char* last, double value) {
  if (!std::isfinite(value)) return format_general(first, last, value, 1);
  // The shortest scientific form: its digits are those that read back.
  const std::to_chars_result shortest =
      std::to_chars(first, last, value, std::chars_format::scientific);
  if (shortest.ec != std::errc()) return shortest;
  return shortest_from(first, last, value, significant_digits(first, shortest.ptr), format_general,
                       read_double);
}

std::from_chars_result read_double(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result format_fixed(char* first, char* last, double value, int precision) {
  return fallback::format_fixed(first, last, value, precision);
}

std::to_chars_result format_scientific(char* first, char* last, double value, int precision) {
  return fallback::format_scientific(first, last, value, precision);
}

std::to_chars_result format_general(char* first, char* last, double value, int precision) {
  return fallback::format_general(first, last, value, precision);
}

std::to_chars_result format_shortest(char* first, char* last, double value) {
  return fallback::format_shortest(first, last, value);
}

std::from_chars_result read_double(const char* first, const char* last, double& value) {
  return fallback::read_double(first, last, value);
}

#endif

}  // namespace common
