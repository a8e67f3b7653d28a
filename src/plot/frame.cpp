#include "plot/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plot {

void include_disc(Bounds& bounds, double x, double y, double r) {
  bounds.xmin = std::min(bounds.xmin, x - r);
  bounds.xmax = std::max(bounds.xmax, x + r);
  bounds.ymin = std::min(bounds.ymin, y - r);
  bounds.ymax = std::max(bounds.ymax, y + r);
}

Frame fit_frame(const Bounds& region, double max_width, double max_height, double left,
                double top) {
  const double scale = std::min(max_width / (region.xmax - region.xmin),
                                max_height / (region.ymax - region.ymin));
  return Frame{region, scale, left, top};
}

double tick_step(double span, int most) {
  constexpr double mantissas[] = {1, 2, 2.5, 5};
  double power = std::pow(10.0, std::floor(std::log10(span / most)));
  for (;; power *= 10) {
    for (const double m : mantissas) {
      const double step = m * power;
      if (std::floor(span / step + 1e-9) + 1 <= most) return step;
    }
  }
}

std::vector<double> ticks(double lo, double hi, double step) {
  std::vector<double> values;
  // Multiples counted as integers, so that no error piles up along the axis.
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k) {
    values.push_back(k * step);
  }
  return values;
}

std::string tick_text(double value, double step) {
  int decimals = 0;
  while (decimals < 10 && std::fabs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  const bool zero = std::fabs(value) < step * 1e-6;
  return (value < 0 && !zero ? "\u2212" : "") + std::string(text);
}

}  // namespace plot
