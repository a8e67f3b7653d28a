#include "plot/zero_velocity_layer.hpp"

#include <cmath>

#include "numeric/run_precision.hpp"

namespace plot {

std::optional<ZeroVelocityLayer> lay_out_zero_velocity(const ParsedReport& report,
                                                       const Frame& frame,
                                                       const ZeroVelocityChoice& choice) {
  const selvorin::RunNumbers& run = report.run;
  if (!(run.mu >= 0 && run.mu <= 0.5)) return std::nullopt;
  ZeroVelocityLayer layer;
  const Bounds& r = frame.region;
  layer.map = {r.xmin, r.xmax, r.ymin, r.ymax, frame.scale, frame.left, frame.top};
  {
    const numeric::RunPrecision run_precision;  // the run's arithmetic, the x87's as it has it
    layer.points = equilibria::points(run.mu);
    layer.from_start = !choice.jacobi;
    // The start's C as the report gives it (a run other than the built-in
    // one), else worked out from the report's start.
    layer.jacobi = choice.jacobi   ? *choice.jacobi
                   : report.energy ? report.energy->start
                                   : equilibria::jacobi_constant(run.mu, run.start_x, run.start_y,
                                                                 run.start_vx, run.start_vy);
  }
  for (const equilibria::Point& p : layer.points) {
    if (p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax) ++layer.points_in_view;
  }
  // At or below L4's and L5's C, 2 Omega >= C everywhere: nothing to draw.
  layer.below_every_point = layer.jacobi <= layer.points[3].jacobi;
  if (choice.regions && !layer.below_every_point && std::isfinite(layer.jacobi)) {
    layer.grid = zero_velocity::sampled(run.mu, layer.map);
    layer.curve = !svg::contour_lines(layer.grid, layer.jacobi).empty();
  }
  return layer;
}

}  // namespace plot
