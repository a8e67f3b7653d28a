#include "zero_velocity/zero_velocity.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "numeric/run_precision.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/text.hpp"

namespace zero_velocity {

std::string jacobi_text(double c) {
  char text[40];
  return std::string(text, common::format_shortest(text, text + sizeof text, c).ptr);
}

svg::Grid sampled(double mu, const Map& map) {
  const double width = (map.xmax - map.xmin) * map.scale,
               height = (map.ymax - map.ymin) * map.scale;
  const int columns = std::max(2, static_cast<int>(std::ceil(width / cell_px)) + 1);
  const int rows = std::max(2, static_cast<int>(std::ceil(height / cell_px)) + 1);
  const numeric::RunPrecision run_precision;  // whether or not the program armed the run's traps
  return svg::sample(map.xmin, map.xmax, map.ymin, map.ymax, columns, rows,
                     [mu](double x, double y) { return equilibria::two_omega(mu, x, y); });
}

void define_clip(svg::Writer& w, const Map& map, const std::string& id) {
  w.start("clipPath", {{"id", id}});
  w.element("rect", {{"x", map.left},
                     {"y", map.top},
                     {"width", (map.xmax - map.xmin) * map.scale},
                     {"height", (map.ymax - map.ymin) * map.scale}});
  w.end("clipPath");
}

namespace {

// The polylines as path data in px: "M x,y L x,y ..." and Z where closed.
std::string path_data(const std::vector<svg::Polyline>& lines, const Map& map) {
  std::string d;
  for (const svg::Polyline& line : lines) {
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      d += (d.empty() ? "M" : k == 0 ? " M" : k == 1 ? " L" : " ");
      d += svg::num(map.px(line.points[k].x)) + "," + svg::num(map.py(line.points[k].y));
    }
    if (line.closed) d += " Z";
  }
  return d;
}

}  // namespace

void draw_level(svg::Writer& w, const svg::Grid& grid, double c, const Map& map, const Style& style,
                const std::string& clip_id) {
  const std::string jacobi = jacobi_text(c);
  if (!style.fill.empty()) {
    const std::string region = path_data(svg::region_below(grid, c), map);
    if (!region.empty()) {
      w.element("path", {{"class", "forbidden-region"},
                         {"data-jacobi", jacobi},
                         {"d", region},
                         {"fill", style.fill},
                         {"fill-opacity", svg::printed("%g", style.fill_opacity)},
                         {"fill-rule", "evenodd"},
                         {"stroke", "none"},
                         {"clip-path", "url(#" + clip_id + ")"}});
    }
  }
  const std::string curve = path_data(svg::contour_lines(grid, c), map);
  if (curve.empty()) return;
  svg::Attributes attributes = {{"class", "zero-velocity"},
                                {"data-jacobi", jacobi},
                                {"data-scale", svg::printed("%.17g", map.scale)},
                                {"data-origin", svg::num(map.px(0)) + "," + svg::num(map.py(0))},
                                {"d", curve},
                                {"fill", "none"},
                                {"stroke", style.stroke},
                                {"stroke-width", svg::printed("%g", style.stroke_width)},
                                {"stroke-linejoin", "round"}};
  if (!style.dash.empty()) attributes.push_back({"stroke-dasharray", style.dash});
  w.element("path", attributes);
}

namespace {

constexpr double name_size = 14;  // the names' font size [px], as style_rules has it

// The baseline of a point's name [px]: 9 px above the mark, or 20 px below
// it (the name under the mark) for a point below the axis.
double name_baseline(const equilibria::Point& p, const Map& map) {
  const double y = map.py(p.y);
  return p.y < 0 ? y + 20 : y - 9;
}

}  // namespace

std::string style_rules() { return ".point-name{font-size:14px;font-weight:bold;fill:#7a1f5c;}\n"; }

NameBox name_box(const equilibria::Point& p, const Map& map) {
  const double w = svg::text_width(p.name, name_size, true);
  // Capitals and digits: from 0.73 em above the baseline to it.
  const double cap = 0.73 * name_size;
  return {map.px(p.x) - w / 2, name_baseline(p, map) - cap, w, cap};
}

void draw_points(svg::Writer& w, const std::array<equilibria::Point, 5>& points, const Map& map) {
  for (const equilibria::Point& p : points) {
    if (p.x < map.xmin || p.x > map.xmax || p.y < map.ymin || p.y > map.ymax) continue;
    const double x = map.px(p.x), y = map.py(p.y);
    w.start("g", {{"class", "equilibrium"},
                  {"data-point", p.name},
                  {"data-x", jacobi_text(p.x)},
                  {"data-y", jacobi_text(p.y)},
                  {"data-jacobi", jacobi_text(p.jacobi)}});
    // A small cross in a ring: visible on the curves and the shading.
    w.element("circle", {{"cx", x},
                         {"cy", y},
                         {"r", "4.5"},
                         {"fill", "#ffffff"},
                         {"stroke", "#7a1f5c"},
                         {"stroke-width", "1.6"}});
    svg::line(w, x - 2.5, y - 2.5, x + 2.5, y + 2.5, "#7a1f5c", {{"stroke-width", "1.4"}});
    svg::line(w, x - 2.5, y + 2.5, x + 2.5, y - 2.5, "#7a1f5c", {{"stroke-width", "1.4"}});
    // The name above the mark, below it for L5 (under the axis).
    svg::text(w, x, name_baseline(p, map), "point-name", p.name, {{"text-anchor", "middle"}});
    w.end("g");
  }
}

}  // namespace zero_velocity
