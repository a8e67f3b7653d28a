#include "points/picture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "points/table.hpp"
#include "svg/contour.hpp"
#include "svg/document.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"
#include "zero_velocity/zero_velocity.hpp"

namespace points {

namespace {

// Layout [px].
constexpr double width = 860;
constexpr double left = 78;  // of the plot area
constexpr double plot_width = width - left - 24;
constexpr double top = 96;  // of the plot area
constexpr double legend_line = 22;

// Text [px].
constexpr double title_size = 22;
constexpr double subtitle_size = 14;
constexpr double tick_size = 13;
constexpr double legend_size = 14;

// One colour per level, L1's, L2's, L3's (Okabe and Ito's palette); the
// shading the same grey at each, darker where the regions overlap.
constexpr const char* level_colours[] = {"#0072b2", "#009e73", "#d55e00"};
constexpr const char* region_colour = "#4a5568";
constexpr double region_opacity = 0.17;

std::string style_sheet() {
  return svg::common_style(title_size, subtitle_size) + ".tick{" + svg::font_size(tick_size) +
         "fill:#444444;}\n.legend{" + svg::font_size(legend_size) + "}\n.body-name{" +
         svg::font_size(legend_size) + "font-weight:bold;}\n" + zero_velocity::style_rules();
}

// The decimals of C for people: five, or as many more (up to 15) as tell
// the four levels apart where they differ (a small mass fraction puts them
// all near 3); data-jacobi has each exactly.
int jacobi_decimals(const std::array<equilibria::Point, 5>& all) {
  for (int decimals = 5; decimals < 15; ++decimals) {
    const std::string pattern = "%." + std::to_string(decimals) + "f";
    bool apart = true;
    for (int k = 0; k < 3; ++k) {
      const bool same = svg::printed(pattern.c_str(), all[k].jacobi) ==
                        svg::printed(pattern.c_str(), all[k + 1].jacobi);
      if (same && all[k].jacobi != all[k + 1].jacobi) apart = false;
    }
    if (apart) return decimals;
  }
  return 15;
}

// The dashes of level k's curve: a level at the C of an earlier one (L2's
// and L3's at mu = 0.5) would hide that one's curve under its own, so it
// is dashed and both colours show; none for the others.
std::string dash(const std::array<equilibria::Point, 5>& all, int k) {
  for (int j = 0; j < k; ++j) {
    if (all[j].jacobi == all[k].jacobi) return "9 7";
  }
  return "";
}

}  // namespace

std::string draw_points_picture(const Bodies& bodies, const std::array<equilibria::Point, 5>& all) {
  // The region: the collinear points with room about them, y to the
  // triangles' points and beyond [distance units].
  const double xmin = std::floor((all[2].x - 0.3) * 10) / 10;
  const double xmax = std::ceil((all[1].x + 0.3) * 10) / 10;
  const double ymax = 1.25, ymin = -1.25;
  const double scale = plot_width / (xmax - xmin);
  const zero_velocity::Map map{xmin, xmax, ymin, ymax, scale, left, top};
  const double plot_height = (ymax - ymin) * scale;
  const double bottom = top + plot_height;
  const double legend_top = bottom + 62;
  const double height = legend_top + 4 * legend_line + 14;

  svg::Writer w;
  const std::string title = "Zero-velocity curves: " + bodies.primary + " and " + bodies.secondary;
  svg::start_document(w, {width, height, title, style_sheet()});
  svg::text(w, left, 38, "title", title);
  svg::text(w, left, 62, "subtitle",
            "mu = " + shortest(bodies.mu) +
                ". At each point's Jacobi constant C the reachable region opens there:");
  svg::text(w, left, 80, "subtitle",
            "at L1 first, then L2, L3, L4 and L5. Rotating frame; shaded: 2\u03a9 < C, where a "
            "body of that C cannot go.");

  // The plot area and its ticks.
  w.element("rect", {{"x", left},
                     {"y", top},
                     {"width", plot_width},
                     {"height", plot_height},
                     {"fill", "#fbfcfe"}});
  const double step = 0.5;
  for (const double x : svg::ticks(xmin, xmax, step)) {
    svg::line(w, map.px(x), top, map.px(x), bottom, x == 0 ? "#b8c0cc" : "#e4e8ee");
    svg::text(w, map.px(x), bottom + 19, "tick", svg::tick_text(x, step),
              {{"text-anchor", "middle"}});
  }
  for (const double y : svg::ticks(ymin, ymax, step)) {
    svg::line(w, left, map.py(y), left + plot_width, map.py(y), y == 0 ? "#b8c0cc" : "#e4e8ee");
    svg::text(w, left - 8, map.py(y) + 4.5, "tick", svg::tick_text(y, step),
              {{"text-anchor", "end"}});
  }
  svg::text(w, left + plot_width / 2, bottom + 42, "legend",
            "x  [distance units: the distance between the bodies]", {{"text-anchor", "middle"}});

  // The levels, the largest C (the smallest reachable region) first.
  zero_velocity::define_clip(w, map, "plot-area");
  const svg::Grid grid = zero_velocity::sampled(bodies.mu, map);
  for (int k = 0; k < 3; ++k) {
    zero_velocity::draw_level(w, grid, all[k].jacobi, map,
                              {level_colours[k], 2, region_colour, region_opacity, dash(all, k)},
                              "plot-area");
  }
  w.element("rect", {{"x", left},
                     {"y", top},
                     {"width", plot_width},
                     {"height", plot_height},
                     {"fill", "none"},
                     {"stroke", "#444444"}});

  // The bodies, the larger at (-mu, 0), the smaller at (1 - mu, 0).
  const double primary_x = map.px(-bodies.mu), secondary_x = map.px(1 - bodies.mu);
  w.element("circle", {{"class", "primary"},
                       {"cx", primary_x},
                       {"cy", map.py(0)},
                       {"r", "9"},
                       {"fill", "#2b6cb0"}});
  w.element("circle", {{"class", "secondary"},
                       {"cx", secondary_x},
                       {"cy", map.py(0)},
                       {"r", "5.5"},
                       {"fill", "#8a8f98"}});
  svg::text(w, primary_x, map.py(0) + 28, "body-name", bodies.primary,
            {{"text-anchor", "middle"}, {"fill", "#2b6cb0"}});
  svg::text(w, secondary_x, map.py(0) + 24, "body-name", bodies.secondary,
            {{"text-anchor", "middle"}, {"fill", "#555b66"}});
  zero_velocity::draw_points(w, all, map);

  // The legend: a line a level.
  double y = legend_top;
  const std::string pattern = "%." + std::to_string(jacobi_decimals(all)) + "f";
  const auto short_jacobi = [&pattern](double c) { return svg::printed(pattern.c_str(), c); };
  const std::string what[] = {
      "L1: the way between the bodies opens",
      "L2: the way out past the smaller body (" + bodies.secondary + ") opens",
      "L3: the way out past the larger body (" + bodies.primary + ") opens"};
  for (int k = 0; k < 3; ++k, y += legend_line) {
    svg::Attributes line = {{"stroke-width", "3"}};
    if (!dash(all, k).empty()) line.push_back({"stroke-dasharray", dash(all, k)});
    svg::line(w, left, y - 5, left + 34, y - 5, level_colours[k], line);
    svg::text(w, left + 44, y, "legend", "C = " + short_jacobi(all[k].jacobi) + " at " + what[k]);
  }
  svg::text(w, left + 44, y, "legend",
            "C = " + short_jacobi(all[3].jacobi) +
                " at L4 and L5: the last forbidden region closes there, the plane is open");
  y += legend_line;
  w.element("rect", {{"x", left},
                     {"y", y - 14},
                     {"width", "34"},
                     {"height", "16"},
                     {"fill", region_colour},
                     {"fill-opacity", svg::printed("%g", region_opacity)}});
  svg::text(w, left + 44, y, "legend",
            "out of reach at a level's C (2\u03a9 < C): darker where out of reach at more of them");
  w.end("svg");
  return w.str();
}

}  // namespace points
