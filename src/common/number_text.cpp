#include "common/number_text.hpp"

#include "common/nearest_double.hpp"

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

// strtod's reading of [first, last), as from_chars would give it.
std::from_chars_result read_with_strtod(const char* first, const char* last, double& value);

// A library's reading of [first, last) as `got` (value `read` where it says
// success), made the exactly rounded one: the library finds the end of the
// number and the infinities and NaNs, nearest_double decides its value.
std::from_chars_result exactly_rounded(const char* first, std::from_chars_result got, double read,
                                       double& value) {
  if (got.ec == std::errc::invalid_argument) return got;
  const bool negative = *first == '-';
  const char* digits = negative ? first + 1 : first;
  const bool decimal = (*digits >= '0' && *digits <= '9') || *digits == '.';
  if (!decimal) {  // inf, infinity, nan
    if (got.ec == std::errc()) value = read;
    return got;
  }
  const NearestDouble nearest =
      nearest_double(digits, got.ptr, got.ec == std::errc() ? std::fabs(read) : -1.0);
  if (nearest.out_of_range) return {got.ptr, std::errc::result_out_of_range};
  value = negative ? -nearest.value : nearest.value;
  return {got.ptr, std::errc()};
}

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
// std::to_chars's shortest scientific form "[-]d[.ddd]e±XX" of a finite
// double, in [first, end), rewritten in place as "%.{n}g" writes it for its
// n digits: those digits are the ones "%.{n}g" rounds to (the nearest n-digit
// decimal lies inside the interval that reads back whenever any does), and
// no shorter "%.{p}g" reads back. Fixed where -4 <= XX < n, as %g chooses.
std::to_chars_result general_from_scientific(char* first, char* last, char* end) {
  char* mark = end - 1;  // the exponent is 2 or 3 digits after "e±"
  while (*mark != 'e') --mark;
  char* const start = *first == '-' ? first + 1 : first;
  int exponent = 0;
  for (const char* c = mark + 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
  if (mark[1] == '-') exponent = -exponent;
  // "d" or "d.ddd": n digits, the first before the point.
  const int n = mark - start > 1 ? static_cast<int>(mark - start) - 1 : 1;
  if (exponent < -4 || exponent >= n) return {end, std::errc()};  // scientific as it is
  if (exponent >= 0) {
    // d.dddd -> dd.ddd: the `exponent` digits after the point move before
    // it; the rest stay where they are.
    std::memmove(start + 1, start + 2, static_cast<std::size_t>(exponent));
    if (exponent + 1 < n) {
      start[exponent + 1] = '.';
      return {start + n + 1, std::errc()};
    }
    return {start + n, std::errc()};
  }
  // d.ddd -> 0.000dddd, -exponent - 1 zeros after the point.
  const int zeros = -exponent - 1;
  const std::ptrdiff_t size = 2 + zeros + n;
  if (size > last - start) return {last, std::errc::value_too_large};
  const char lead = start[0];
  if (n > 1) std::memmove(start + 3 + zeros, start + 2, static_cast<std::size_t>(n - 1));
  start[2 + zeros] = lead;
  start[0] = '0';
  start[1] = '.';
  std::memset(start + 2, '0', static_cast<std::size_t>(zeros));
  return {start + size, std::errc()};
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
  double read = 0;
  const std::from_chars_result got = read_with_strtod(first, last, read);
  return exactly_rounded(first, got, read, value);
}

}  // namespace fallback

namespace {

std::from_chars_result read_with_strtod(const char* first, const char* last, double& value) {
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

}  // namespace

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
  // One conversion: the shortest scientific form, its exponent then
  // written as %g would.
  const std::to_chars_result shortest =
      std::to_chars(first, last, value, std::chars_format::scientific);
  if (shortest.ec != std::errc()) return shortest;
  return general_from_scientific(first, last, shortest.ptr);
}

std::from_chars_result read_double(const char* first, const char* last, double& value) {
  double read = 0;
  const std::from_chars_result got = std::from_chars(first, last, read);
  return exactly_rounded(first, got, read, value);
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
