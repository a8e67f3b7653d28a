/*
 * Grows bounds disc by disc and derives the one scale that fits a region into the plot area.
 */
#include "plot/frame.hpp"

#include <algorithm>
#include <cmath>

namespace plot {

void include_disc(Bounds& bounds, double x, double y, double r) {
  bounds.xmin = std::min(bounds.xmin, x - r);
  bounds.xmax = std::max(bounds.xmax, x + r);
  bounds.ymin = std::min(bounds.ymin, y - r);
  bounds.ymax = std::max(bounds.ymax, y + r);
}

Frame fit_frame(const Bounds& region, double max_width, double max_height, double left,
                double top) {
  // With positive maxima, a side of zero extent divides to infinity, so the other side decides;
  // the region needs at least one nonzero extent.
  const double scale =
      std::min(max_width / (region.xmax - region.xmin), max_height / (region.ymax - region.ymin));
  return Frame{region, scale, left, top};
}

}  // namespace plot
