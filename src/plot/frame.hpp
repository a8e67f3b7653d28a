// The map from the rotating frame to the picture, with one scale for both
// axes.
#pragma once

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
  double width() const { return (region.xmax - region.xmin) * scale; }   // [px]
  double height() const { return (region.ymax - region.ymin) * scale; }  // [px]
};

// The largest equal-scale frame that shows `region` within a plot area of at
// most max_width x max_height px whose top-left corner is (left, top).
Frame fit_frame(const Bounds& region, double max_width, double max_height, double left, double top);

}  // namespace plot
