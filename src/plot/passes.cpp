#include "plot/passes.hpp"

#include <algorithm>
#include <cmath>

#include "plot/pass_rule.hpp"

namespace plot {

std::vector<Pass> passes_by(const std::vector<TracePoint>& trace, double cx, double cy) {
  std::vector<Pass> passes;
  const auto squared = [&](std::size_t k) {  // [distance units^2]
    const double dx = trace[k].x - cx;
    const double dy = trace[k].y - cy;
    return dx * dx + dy * dy;
  };
  for (std::size_t k = 1; k + 1 < trace.size(); ++k) {
    const double before = squared(k - 1), here = squared(k), after = squared(k + 1);
    if (!is_nearest(before, here, after)) continue;
    const double offset = closest_offset(before, here, after);  // [rows]
    const double spacing = trace[k + 1].step - trace[k].step;   // [steps]
    passes.push_back({k, trace[k].step + offset * spacing, std::sqrt(here)});
  }
  return passes;
}

bool clip_to(const Bounds& box, Segment& s) {
  // Liang-Barsky: the segment is p(t) = p1 + t (p2 - p1), 0 <= t <= 1.
  const double dx = s.x2 - s.x1;
  const double dy = s.y2 - s.y1;
  double t0 = 0, t1 = 1;
  // Each edge as p q: the point is inside where t p <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1 - box.xmin, box.xmax - s.x1, s.y1 - box.ymin, box.ymax - s.y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;  // parallel to this edge, outside it
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);  // entering
    } else {
      t1 = std::min(t1, t);  // leaving
    }
  }
  if (t0 > t1) return false;
  s = {s.x1 + t0 * dx, s.y1 + t0 * dy, s.x1 + t1 * dx, s.y1 + t1 * dy};
  return true;
}

std::vector<Pass> passes_of(const ParsedReport& report) {
  std::vector<Pass> passes = passes_by(report.trace, -report.run.mu, 0);
  const double reach = pass_reach * report.system.primary_radius();  // [distance units]
  std::erase_if(passes, [&](const Pass& p) { return !(p.distance <= reach); });
  return passes;
}

}  // namespace plot
