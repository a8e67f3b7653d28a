#include "plot/label_text.hpp"

#include <cmath>
#include <cstdio>

#include "plot/report_reader.hpp"
#include "selvorin/constants.hpp"
#include "svg/ticks.hpp"

namespace plot {

std::string with_commas(double whole_number) {
  const long value = std::lround(whole_number);
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
    text += digits[k];
  }
  return text;
}

std::string miles_text(double miles) {
  return miles < 1e10 ? with_commas(miles) : svg::tick_text(miles, miles);
}

std::string days_text(int step) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", step * selvorin::days_per_time_unit / steps_per_time_unit);
  return text;
}

}  // namespace plot
