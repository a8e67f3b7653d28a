/*
 * Integrates corrected orbits again to get their paths, and draws them on one SVG page. The caller
 * runs orbit_path on each orbit, puts the paths into DrawnOrbits and hands these to family_picture
 * with a Scene. There view_of chooses one square of the plane round the paths, and its px and py
 * place the ticks, orbits, bodies and points, so that they agree. The polylines and the legend's
 * bar both take their colours from scale_colour. SVG paints in document order, so the bodies and
 * marks, written later, lie over the orbits.
 */
#include "periodic/picture.hpp"

#include <algorithm>
#include <cmath>

#include "dynamics/adaptive.hpp"
#include "dynamics/dop853.hpp"
#include "dynamics/fixed_step.hpp"
#include "dynamics/variational.hpp"
#include "periodic/text.hpp"
#include "svg/document.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"

namespace periodic {

std::vector<std::pair<double, double>> orbit_path(const Corrected& orbit,
                                                  const Settings& settings) {
  // The state is (x, y, vx, vy): a start on the x-axis with vx = 0. It is also the path's first
  // point, which is why both branches below add only later ones.
  dynamics::Planar s{orbit.x0, 0.0, 0.0, orbit.vy0};
  std::vector<std::pair<double, double>> path{{s[0], s[1]}};
  if (settings.method == Method::rk4) {
    // Rounded up so the path covers the whole period, passing its end by less than a step: a
    // period of 1 with steps of 0.3 takes 4 steps, to 1.2.
    const auto steps = static_cast<std::int64_t>(std::ceil(orbit.period / settings.step));
    // Thins the path: 300,000 steps keep each 500th, so 600 points. Below 600 steps the quotient
    // is 0, and the maximum of 1 keeps the remainder in the loop from dividing by zero.
    const std::int64_t every = std::max<std::int64_t>(1, steps / 600);
    for (std::int64_t i = 1; i <= steps; ++i) {
      dynamics::rk4_step(s, settings.step, dynamics::PlanarRates<>{});
      // The last step is kept even when it is no multiple of every, or the drawn curve would stop
      // short of its start.
      if (i % every == 0 || i == steps) path.emplace_back(s[0], s[1]);
    }
    return path;
  }
  // DOP853's steps, each drawn at eight points of its dense output.
  dynamics::dop853<dynamics::planar_size> stepper;
  dynamics::PlanarRates<> rates;
  dynamics::integrate_adaptive(stepper, rates, s, 0.0, orbit.period, settings.ode_tolerance,
                               [&](const dynamics::AcceptedStep<dynamics::Planar>&) {
                                 dynamics::Planar at;
                                 // Starts at 1, since the fraction 0 is the end of the step
                                 // before, or the start, and is already in the path. The dense
                                 // output belongs to the step just accepted, so it has to be read
                                 // inside this callback.
                                 for (int j = 1; j <= 8; ++j) {
                                   stepper.dense_output(rates, j / 8.0, at);
                                   path.emplace_back(at[0], at[1]);
                                 }
                               });
  return path;
}

namespace {

// The picture's frame [px].
constexpr double width = 900, height = 720;
// One size serves for width and height, so with a square view both axes have the same scale and
// the orbits keep their shape.
constexpr double plot_left = 70, plot_top = 60, plot_size = 600;  // a square of the plane
constexpr double legend_left = 700;

// A colour of the scale from t = 0 (dark blue) through teal and yellow-green
// to t = 1 (orange-red), by straight lines between five stops.
std::string scale_colour(double t) {
  static const double stops[5][3] = {
      {49, 54, 149}, {69, 117, 180}, {38, 166, 154}, {166, 206, 57}, {244, 109, 67}};
  t = std::clamp(t, 0.0, 1.0) * 4;
  // The cap at 3 keeps stops[i + 1] inside the table at t = 1, where i = 3 and f = 1 give the last
  // stop. For t = 0.6 the scaled value is 2.4, so i = 2 and f = 0.4, which gives (89, 182, 115),
  // written #59b673.
  const int i = std::min(3, static_cast<int>(t));
  const double f = t - i;
  // Just room for '#', six hex digits and the closing null; the stops lie within 0 to 255, so each
  // channel fits two digits.
  char text[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k)
    rgb[k] = static_cast<int>(std::lround(stops[i][k] + (stops[i + 1][k] - stops[i][k]) * f));
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

struct View {
  double x_lo, x_hi, y_lo, y_hi;  // [distance units], a square
  double px(double x) const { return plot_left + (x - x_lo) / (x_hi - x_lo) * plot_size; }
  // Turned over, as SVG's y grows downwards: y_hi lands on pixel 60 and y_lo on 660.
  double py(double y) const { return plot_top + (y_hi - y) / (y_hi - y_lo) * plot_size; }
  bool holds(double x, double y) const { return x >= x_lo && x <= x_hi && y >= y_lo && y <= y_hi; }
};

// Needs at least one point among the paths: without one the infinities stay, and the centre is not
// a number.
View view_of(const std::vector<DrawnOrbit>& orbits) {
  double x_lo = HUGE_VAL, x_hi = -HUGE_VAL, y_lo = HUGE_VAL, y_hi = -HUGE_VAL;
  for (const DrawnOrbit& o : orbits) {
    for (const auto& [x, y] : o.path) {
      x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
      y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
    }
  }
  // A square round the paths, a tenth wider on each side.
  const double half = std::max({x_hi - x_lo, y_hi - y_lo, 1e-6}) * 0.6;
  // The longer span sets the size for both axes: spans of 0.2 and 0.5 give half = 0.3, a side of
  // 0.6 and a margin of 0.05 at each end of the longer one. The floor of 1e-6 keeps px and py from
  // dividing by zero.
  const double cx = (x_lo + x_hi) / 2, cy = (y_lo + y_hi) / 2;
  return View{cx - half, cx + half, cy - half, cy + half};
}

void axes(svg::Writer& w, const View& v) {
  w.element("rect", {{"x", plot_left},
                     {"y", plot_top},
                     {"width", plot_size},
                     {"height", plot_size},
                     {"fill", "none"},
                     {"stroke", "#888888"}});
  // Taken from the x range but used for y as well, which holds because the view is a square.
  const double step = svg::tick_step(v.x_hi - v.x_lo, 6);
  for (double t : svg::ticks(v.x_lo, v.x_hi, step)) {
    svg::line(w, v.px(t), plot_top + plot_size, v.px(t), plot_top + plot_size + 5, "#888888");
    svg::text(w, v.px(t), plot_top + plot_size + 20, "tick", svg::tick_text(t, step),
              {{"text-anchor", "middle"}});
  }
  for (double t : svg::ticks(v.y_lo, v.y_hi, step)) {
    svg::line(w, plot_left - 5, v.py(t), plot_left, v.py(t), "#888888");
    svg::text(w, plot_left - 8, v.py(t) + 4, "tick", svg::tick_text(t, step),
              {{"text-anchor", "end"}});
  }
  svg::text(w, plot_left + plot_size / 2, plot_top + plot_size + 42, "axis", "x [distance units]",
            {{"text-anchor", "middle"}});
  svg::text(w, plot_left - 50, plot_top + plot_size / 2, "axis", "y", {{"text-anchor", "middle"}});
}

}  // namespace

std::string family_picture(const std::vector<DrawnOrbit>& orbits, const Scene& scene) {
  svg::Writer w;
  const std::string style = svg::common_style(18, 13) + ".tick{" + svg::font_size(11) +
                            "}\n.axis{" + svg::font_size(13) + "}\n.legend{" + svg::font_size(12) +
                            "}\n";
  svg::start_document(w, {width, height, scene.title, style});
  svg::text(w, plot_left, 30, "title", scene.title);
  const View v = view_of(orbits);
  axes(w, v);

  double c_lo = HUGE_VAL, c_hi = -HUGE_VAL, nu_lo = HUGE_VAL, nu_hi = -HUGE_VAL;
  for (const DrawnOrbit& o : orbits) {
    c_lo = std::min(c_lo, o.jacobi), c_hi = std::max(c_hi, o.jacobi);
    nu_lo = std::min(nu_lo, o.nu), nu_hi = std::max(nu_hi, o.nu);
  }
  const auto colour_of = [&](double c) {
    // A single orbit, or several with equal C, leaves no range to divide by; they take the middle
    // colour.
    return scale_colour(c_hi > c_lo ? (c - c_lo) / (c_hi - c_lo) : 0.5);
  };

  // The orbits, clipped to the square.
  w.start("defs");
  // The group of orbits below refers to this id, so the two names must change together.
  w.start("clipPath", {{"id", "plane"}});
  w.element("rect",
            {{"x", plot_left}, {"y", plot_top}, {"width", plot_size}, {"height", plot_size}});
  w.end("clipPath");
  w.end("defs");
  w.start("g", {{"clip-path", "url(#plane)"}, {"fill", "none"}, {"stroke-width", "1.2"}});
  for (const DrawnOrbit& o : orbits) {
    std::string points;
    for (const auto& [x, y] : o.path) {
      if (!points.empty()) points += ' ';
      points += svg::num(v.px(x)) + "," + svg::num(v.py(y));
    }
    w.element("polyline", {{"points", points}, {"stroke", colour_of(o.jacobi)}});
  }
  w.end("g");

  // The bodies and the equilibrium points in the view.
  const auto body = [&](double x, double radius, const std::string& name, const char* fill) {
    // Judged by the centre alone: a body centred outside the view is left out even if its disc
    // would reach in.
    if (!v.holds(x, 0.0)) return;
    // Drawn to the view's scale, but at least 4 px so that a small or zero radius still shows:
    // 0.0045 in a view 0.6 wide gives 4.5 px.
    const double r = std::max(4.0, radius / (v.x_hi - v.x_lo) * plot_size);
    w.element(
        "circle",
        {{"cx", v.px(x)}, {"cy", v.py(0.0)}, {"r", r}, {"fill", fill}, {"stroke", "#333333"}});
    svg::text(w, v.px(x), v.py(0.0) + r + 16, "legend", name, {{"text-anchor", "middle"}});
  };
  body(-scene.mu, scene.primary_radius, scene.primary, "#4a78c2");
  body(1 - scene.mu, scene.secondary_radius, scene.secondary, "#bbbbbb");
  for (const auto& [name, at] : scene.points) {
    if (!v.holds(at.first, at.second)) continue;
    const double x = v.px(at.first), y = v.py(at.second);
    svg::line(w, x - 5, y - 5, x + 5, y + 5, "#aa2222", {{"stroke-width", "2"}});
    svg::line(w, x - 5, y + 5, x + 5, y - 5, "#aa2222", {{"stroke-width", "2"}});
    svg::text(w, x + 7, y - 7, "legend", name);
  }

  // The legend: the colour bar of C, and the range of nu.
  svg::text(w, legend_left, plot_top + 10, "axis", "Jacobi constant C");
  constexpr double bar_top = plot_top + 25, bar_height = 300, bar_width = 24;
  constexpr int bands = 60;
  for (int k = 0; k < bands; ++k) {
    // Taken at the band's middle: 0.992 for the first band and 0.008 for the last.
    const double t = 1.0 - (k + 0.5) / bands;  // the highest C at the top
    // The bands are 5 px apart but 5.5 px high, so each overlaps the next and no gap shows between
    // them.
    w.element("rect", {{"x", legend_left},
                       {"y", bar_top + k * bar_height / bands},
                       {"width", bar_width},
                       {"height", bar_height / bands + 0.5},
                       {"fill", scale_colour(t)}});
  }
  // The labels are the ends of the range that colour_of scales by, so bar and orbits match; with
  // one orbit both show the same C.
  svg::text(w, legend_left + bar_width + 8, bar_top + 10, "legend", shortest(c_hi));
  svg::text(w, legend_left + bar_width + 8, bar_top + bar_height, "legend", shortest(c_lo));
  double y = bar_top + bar_height + 40;
  svg::text(w, legend_left, y, "axis", "stability index nu");
  svg::text(w, legend_left, y + 20, "legend", "from " + shortest(nu_lo));
  svg::text(w, legend_left, y + 38, "legend", "to " + shortest(nu_hi));
  int stable = 0;
  for (const DrawnOrbit& o : orbits) stable += o.stable ? 1 : 0;
  svg::text(w, legend_left, y + 62, "legend",
            std::to_string(orbits.size()) + " orbit" + (orbits.size() == 1 ? "" : "s") + ", " +
                std::to_string(stable) + " stable");
  svg::text(w, legend_left, y + 86, "legend", "x  equilibrium point");
  w.end("svg");
  return w.str();
}

}  // namespace periodic
