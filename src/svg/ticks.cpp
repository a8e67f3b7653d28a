#include "svg/ticks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace svg {

double tick_step(double span, int most) {
  if (!(span > 0) || !std::isfinite(span) || most < 1) return 0;
  constexpr double mantissas[] = {1, 2, 2.5, 5};
  // 10^floor(log10(span / most)) is within a factor of ten of span / most,
  // so a step that fits turns up within the next two decades; three are
  // searched, whatever the logarithm's rounding did.
  double power = std::pow(10.0, std::floor(std::log10(span / most)));
  for (int decade = 0; decade < 3; ++decade, power *= 10) {
    for (const double m : mantissas) {
      const double step = m * power;
      if (std::floor(span / step + 1e-9) + 1 <= most) return step;
    }
  }
  return power;
}

std::vector<double> ticks(double lo, double hi, double step) {
  std::vector<double> values;
  if (!(step > 0) || !std::isfinite(step)) return values;
  // Multiples counted as integers, so that no error piles up along the axis.
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  // Also keeps k below 2^53, where ++k would stop counting.
  if (!(last - first < tick_limit)) return values;
  for (double k = first; k <= last; ++k) values.push_back(k * step);
  return values;
}

namespace {

// floor(log10(v)) of a positive finite v, as an int.
int decade_of(double v) {
  return static_cast<int>(std::clamp(std::floor(std::log10(v)), -400.0, 400.0));
}

// "2.5e153": the value as a mantissa with the digits the step needs and a
// power of ten, for ticks where the fixed form would run to many digits.
std::string scientific_text(double magnitude, double step) {
  // One digit more than the decades between them: a step of 2.5 needs it.
  const int decimals = std::clamp(decade_of(magnitude) - decade_of(step) + 1, 0, 15);
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", decimals, magnitude);
  std::string mantissa(text, std::strchr(text, 'e'));
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "e" + std::to_string(std::atoi(std::strchr(text, 'e') + 1));
}

}  // namespace

std::string tick_text(double value, double step) {
  if (!std::isfinite(value) || !std::isfinite(step)) return "?";  // no tick of ticks()
  const bool zero = std::fabs(value) < step * 1e-6;
  const std::string minus = value < 0 && !zero ? "\u2212" : "";
  if (step >= largest_fixed_tick || std::fabs(value) >= largest_fixed_tick * 1e6) {
    return zero ? "0" : minus + scientific_text(std::fabs(value), step);
  }
  // The fewest decimals that hold the step: step 10^d a whole number, to a
  // millionth of itself (a step of 1e-6 needs six, not none).
  int decimals = 0;
  while (decimals < 10) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
    ++decimals;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  return minus + std::string(text);
}

}  // namespace svg
