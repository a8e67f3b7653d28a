// The map from the rotating frame to the picture, with one scale for both
// axes, and the ticks of its axes.
#pragma once

#include <string>
#include <vector>

namespace plot {

// A region of the rotating frame [distance units].
struct Bounds {
  double xmin, xmax, ymin, ymax;
};

// Widens `bounds` to hold the disc of radius r about (x, y).
void include_disc(Bounds& bounds, double x, double y, double r);

// Frame coordinates to picture coordinates: x to the right, y upwards.
struct Frame {
  Bounds region;  // what the plot area shows [distance units]
  double scale;   // [px per distance unit], both axes
  double left;    // plot area's left edge [px]
  double top;     // plot area's top edge [px]

  double px(double x) const { return left + (x - region.xmin) * scale; }
  double py(double y) const { return top + (region.ymax - y) * scale; }
  double width() const { return (region.xmax - region.xmin) * scale; }    // [px]
  double height() const { return (region.ymax - region.ymin) * scale; }   // [px]
};

// The largest equal-scale frame that shows `region` within a plot area of at
// most max_width x max_height px whose top-left corner is (left, top).
Frame fit_frame(const Bounds& region, double max_width, double max_height, double left,
                double top);

// A tick spacing of 1, 2, 2.5 or 5 times a power of ten: the smallest that
// puts at most `most` ticks on a span of `span`; 0 when the span is not a
// positive finite number.
double tick_step(double span, int most);

// The multiples of `step` from lo to hi; none when there would be
// `tick_limit` or more.
constexpr int tick_limit = 10000;
std::vector<double> ticks(double lo, double hi, double step);

// A tick's value with as many decimals as `step` needs and a true minus sign;
// from a step of a million on (or a value a million times that), a mantissa
// and a power of ten, "2.5e153", so that no label runs to hundreds of digits.
constexpr double largest_fixed_tick = 1e6;
std::string tick_text(double value, double step);

}  // namespace plot
