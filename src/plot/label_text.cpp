/*
 * Turns doubles into short label strings. Digits are always formatted from the absolute value, and
 * the sign is put in front afterwards as a separate string. The comma and fixed-decimal forms hand
 * magnitudes from largest_plain_label on, and NaN, to the exponent form.
 */
#include "plot/label_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.hpp"
#include "svg/ticks.hpp"

namespace plot {

namespace {

constexpr const char* minus = "\u2212";

}  // namespace

std::string exponent_text(double value) {
  if (!std::isfinite(value)) return "?";
  // The fewest digits after the point that read back as the same double:
  // "2.5e+153" from "%.1e", then as the tick labels have it, "2.5e153".
  char text[40];
  // Sixteen decimals make 17 significant digits, enough for any finite double to read back, so the
  // loop ends with a usable text.
  for (int decimals = 0; decimals <= 16; ++decimals) {
    const auto end =
        common::format_scientific(text, text + sizeof text - 1, std::fabs(value), decimals).ptr;
    *end = '\0';
    double back = 0;
    common::read_double(text, end, back);
    if (back == std::fabs(value)) break;
  }
  const char* const e = std::strchr(text, 'e');
  // atoi drops the plus sign and leading zeros: "e+05" gives 5.
  return (value < 0 ? minus : "") + std::string(text, static_cast<std::size_t>(e - text)) + "e" +
         std::to_string(std::atoi(e + 1));
}

std::string with_commas(double value) {
  // Negated so that NaN, which fails every comparison, also goes this way.
  if (!(std::fabs(value) < largest_plain_label)) return exponent_text(value);
  // Halves go away from zero here; "%.0f" alone would typically print 2.5 as "2".
  const double whole = std::round(value);
  char text[24];
  std::snprintf(text, sizeof text, "%.0f", std::fabs(whole));
  const std::string digits = text;
  std::string out = whole < 0 ? minus : "";  // -0.4 is "0"
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // For "238000" the comma comes at k = 3, with three digits left.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string decimal_text(double value, int decimals) {
  if (!(std::fabs(value) < largest_plain_label)) return exponent_text(value);
  char text[40];
  // Below the limit at most 12 digits precede the point, so up to 26 decimals fit uncut.
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  // A value that rounds to zero shows no sign.
  const bool zero = std::strspn(text, "0.") == std::strlen(text);
  return (value < 0 && !zero ? minus : "") + std::string(text);
}

std::string miles_text(double miles) {
  return miles < 1e10 ? with_commas(miles) : svg::tick_text(miles, miles);
}

std::string shortest_text(double value) {
  char text[40];
  *common::format_shortest(text, text + sizeof text - 1, std::fabs(value)).ptr = '\0';
  // -0.0 has its sign bit set; the comparison with 0 keeps it "0".
  return (std::signbit(value) && value != 0 ? minus : "") + std::string(text);
}

}  // namespace plot
