/*
 * Turns a report into the text of an SVG picture. A layout function computes the positions in
 * pixels, write_out rounds the size up to whole pixels, and an Emitter paints the layout into a
 * Writer. Elements are painted in the order they are written, so the order of the calls in each
 * write() decides what covers what. The painting methods share the layout, by reference, and one
 * growing Writer; a group opened with start() needs its end() in the right nesting. The extra
 * style rules must be set before head() writes the style sheet.
 */
#include "plot/picture.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "plot/inertial_layout.hpp"
#include "plot/label_text.hpp"
#include "plot/passes.hpp"
#include "plot/picture_style.hpp"
#include "plot/rotating_layout.hpp"
#include "plot/zero_velocity_layer.hpp"
#include "selvorin/constants.hpp"
#include "svg/document.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"

namespace plot {

namespace {

using namespace style;
using svg::Attributes;
using svg::line;
using svg::num;
using svg::Writer;

// Marks in the plot and their icons in the legend take these same constants, so a colour changed
// here changes in both.
constexpr const char* path_colour = "#1f4e9c";
constexpr const char* earth_colour = "#2f80d1";
constexpr const char* moon_colour = "#8c8c8c";
constexpr const char* start_colour = "#1a9641";
constexpr const char* perigee_colour = "#d7301f";
constexpr const char* impact_colour = "#8b0000";
constexpr const char* return_colour = "#f08c00";
constexpr const char* end_colour = "#3c3c3c";
constexpr const char* day_colour = "#7a2e8e";
constexpr const char* marker_colour = "#4d4d4d";
constexpr const char* zero_velocity_colour = "#b2182b";
constexpr const char* forbidden_colour = "#8c96a3";

void circle(Writer& w, std::string_view id, Point c, double r, const Attributes& paint) {
  w.element("circle", svg::joined({{"id", id}, {"cx", c.x}, {"cy", c.y}, {"r", r}}, paint));
}

// `first` goes ahead of the geometry so that an id leads the element, and `paint` follows it.
// Either may be empty.
void rect(Writer& w, const Rect& r, const Attributes& first, const Attributes& paint) {
  w.element(
      "rect",
      svg::joined(svg::joined(first, {{"x", r.x}, {"y", r.y}, {"width", r.w}, {"height", r.h}}),
                  paint));
}

// Builds the value of a polygon's points attribute, pairs parted by spaces. The first corner is
// not repeated, since SVG closes a polygon itself.
std::string points(std::initializer_list<Point> corners) {
  std::string text;
  // Appended piece by piece: GCC 12 at -O3 takes a chain of + on a
  // temporary for an overlapping copy (-Wrestrict) and stops a Release build.
  for (const Point& p : corners) {
    if (!text.empty()) text += ' ';
    text += num(p.x);
    text += ',';
    text += num(p.y);
  }
  return text;
}

std::string style_sheet() {
  // The fill rules below follow size() with no separator, so its text has to bring its own
  // semicolon. The sizes are the constants the layouts measure text with; a different size here
  // would make text outgrow its box.
  auto size = svg::font_size;
  return svg::common_style(title_size, subtitle_size) +
         ".warning{fill:#b34700;}\n"
         ".x-tick-label,.y-tick-label{" +
         size(tick_size) +
         "fill:#444444;}\n"
         ".axis-title{" +
         size(label_size) +
         "}\n"
         ".label,.legend{" +
         size(label_size) +
         "}\n"
         ".bold{font-weight:bold;}\n"
         ".note{" +
         size(note_size) +
         "fill:#555555;}\n"
         ".day-label{" +
         size(day_label_size) + "fill:" + day_colour + ";font-weight:bold;}\n";
}

// The line at 0 is drawn darker. A tick meant as 0 can come out as a tiny remainder of rounding,
// so the test is relative to the step: at a step of 0.5, anything within 5e-7 of 0 counts.
std::string grid_colour(double value, double step) {
  return std::fabs(value) < step * 1e-6 ? "#b8c0cc" : "#e4e8ee";
}

// Writes a layout out, in the order the picture is painted: what comes later
// lies on top.
class Emitter {
 public:
  explicit Emitter(const PictureLayout& layout) : l_(layout) {}

  // The rotating frame's picture: the enlargement's frame in the plot under
  // the labels, and the enlargement itself below the plot.
  std::string write(const RotatingLayout& rotating) {
    // Has to come before head(), which writes the style sheet once and for all.
    if (rotating.zero_velocity) extra_style_ = zero_velocity::style_rules();
    head(rotating.enlarge_within);
    axes();
    // Painted before clip_start() because the curve brings a clip of its own.
    if (rotating.zero_velocity) zero_velocity_curve(*rotating.zero_velocity);
    clip_start();
    // The other reports' paths go first so that the main one lies over them.
    other_paths();
    trajectory();
    day_ticks();
    bodies();
    // The equilibrium points under the labels, which keep clear of them
    // (the perigee's and the return's aside, where they need the room).
    if (rotating.zero_velocity) {
      zero_velocity::draw_points(w_, rotating.zero_velocity->points, rotating.zero_velocity->map);
    }
    marks();
    // The clip ends here so that the inset's marker and the labels are not cut at the plot's edge.
    clip_end();
    if (rotating.inset) {
      rect(w_, rotating.inset->marker, {{"id", "inset-marker"}},
           {{"fill", "none"},
            {"stroke", marker_colour},
            {"stroke-width", "1.3"},
            {"stroke-dasharray", "5 3"}});
    }
    // Labels come after all marks and paths, so their nearly opaque boxes keep the text readable
    // over whatever runs beneath.
    day_labels();
    for (const PlacedLabel& label : l_.labels) plot_label(label);
    if (rotating.inset) inset(*rotating.inset);
    legend();
    w_.end("svg");
    return w_.str();
  }

  // The inertial frame's picture: the circles the bodies run on under the
  // path, and the bodies where they are at the end beside those at the start.
  std::string write(const InertialLayout& inertial) {
    // There is no enlargement in this frame, and 0 makes head() leave out its attribute.
    head(0);
    axes();
    orbits(inertial.orbits);
    trajectory();
    day_ticks();
    bodies();
    // The same helpers draw the bodies a second time. Ids must be unique in a document, so the end
    // positions get their own, from which the rings' ids are derived too.
    earth(inertial.earth_at_end, "earth-at-end");
    moon(inertial.moon_at_end, "moon-at-end");
    marks();
    day_labels();
    for (const PlacedLabel& label : l_.labels) plot_label(label);
    legend();
    w_.end("svg");
    return w_.str();
  }

 private:
  // A path's data: "M x,y L x,y x,y ..."; in a view, its segments cut to
  // the plot grown by a margin, a run of its own where it comes back in (a
  // small view of a long path would have points billions of px away, which
  // the renderer strokes for minutes).
  std::string path_data(const std::vector<Point>& path) const {
    std::string d;
    // Without a view, or with no segment to cut, each point is written as it is. Points (1,2),
    // (3,4), (5,6) give "M 1,2 L 3,4 5,6": one L serves all the pairs after it.
    if (!l_.clipped || path.size() < 2) {
      for (std::size_t k = 0; k < path.size(); ++k) {
        d += (k == 0   ? "M"
              : k == 1 ? " L"
                       : "") +
             std::string(" ") + num(path[k].x) + "," + num(path[k].y);
      }
      return d;
    }
    const Frame& f = l_.frame;
    constexpr double margin = 16;  // [px], beyond the clip: joins and caps stay out of sight
    // Bounds and Segment hold pixels here, not distance units. As y grows downwards on the
    // picture, ymin is the upper edge.
    const Bounds box{f.left - margin, f.left + f.width() + margin, f.top - margin,
                     f.top + f.height() + margin};
    const auto inside = [&](Point p) {
      return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
    };
    // While this is true, the previous point was inside and is already the last one written, so
    // only the segment's end needs adding.
    bool open = false;  // the run goes on from the last point
    for (std::size_t k = 1; k < path.size(); ++k) {
      const bool a_in = inside(path[k - 1]), b_in = inside(path[k]);
      Segment s{path[k - 1].x, path[k - 1].y, path[k].x, path[k].y};
      // clip_to is asked only when an end lies outside. Two outside ends do not rule the segment
      // out, as it may still cross the box; one that misses it ends the run.
      if (!(a_in && b_in) && !clip_to(box, s)) {
        open = false;
        continue;
      }
      // An inside end is taken from the path itself rather than from the segment, so that
      // neighbouring segments share exactly the same point.
      const Point from = a_in ? path[k - 1] : Point{s.x1, s.y1};
      const Point to = b_in ? path[k] : Point{s.x2, s.y2};
      // In a box from 0 to 100, the path (50,50), (150,50), (50,70) leaves at the right and comes
      // back at (100,60). It is written as "M 50,50 L 100,50 M 100,60 L 50,70".
      if (!open) d += (d.empty() ? "M " : " M ") + num(from.x) + "," + num(from.y) + " L";
      d += " " + num(to.x) + "," + num(to.y);
      // A segment that ends outside was cut at the edge, so the next visible one must start a run
      // of its own; joining them would draw a line along the edge.
      open = b_in;
    }
    return d;
  }

  // The other reports' paths, each in its colour, under the first's.
  void other_paths() {
    for (std::size_t k = 0; k < l_.others.size(); ++k) {
      const OtherPath& other = l_.others[k];
      // Fewer than two points make no segment. The ids count by position in the list, so a skipped
      // path does not shift the numbers of those after it.
      if (other.path.size() < 2) continue;
      const std::string d = path_data(other.path);
      // The main path is number 1 and bears the plain id "trajectory", so the others start at 2.
      w_.element("path", {{"id", "trajectory-" + std::to_string(k + 2)},
                          {"d", d},
                          {"fill", "none"},
                          {"stroke", other.colour},
                          {"stroke-width", "1.6"},
                          {"stroke-linejoin", "round"}});
    }
  }

  // In a view, what is drawn inside the plot is cut at its edge.
  void clip_start() {
    // clip_end() tests the same flag, which keeps the group opened here and its end in balance.
    // The calls between the two must leave no group of their own open.
    if (!l_.clipped) return;
    const Frame& f = l_.frame;
    w_.start("clipPath", {{"id", "plot-clip"}});
    w_.element("rect", {{"x", f.left}, {"y", f.top}, {"width", f.width()}, {"height", f.height()}});
    w_.end("clipPath");
    // This group stays open on return: whatever is painted until clip_end() is cut at the plot's
    // edge.
    w_.start("g", {{"id", "plot-view"}, {"clip-path", "url(#plot-clip)"}});
  }
  void clip_end() {
    if (l_.clipped) w_.end("g");
  }

  // With how near the Earth a pass gets the enlargement [distance units],
  // where it does, for a reader of the layout's rules.
  void head(double enlarge_within) {
    const std::string title = "Selvorin: the spacecraft's trajectory from " + l_.source;
    const std::string style = style_sheet() + extra_style_;
    svg::Head head{l_.width, l_.height, title, style};
    if (enlarge_within > 0) {
      // Seventeen significant digits are enough to read the same double back.
      head.more.push_back({"data-enlarge-within", svg::printed("%.17g", enlarge_within)});
    }
    // Leaves the svg element open; each write() closes it after its last part.
    svg::start_document(w_, head);
    svg::text(w_, l_.frame.left, 40, "title", l_.title);
    svg::text(w_, l_.frame.left, 68, "subtitle", l_.subtitle);
    if (!l_.warning.empty()) svg::text(w_, l_.frame.left, 88, "subtitle warning", l_.warning);
  }

  // The background goes down first and the border is drawn last as a second rectangle, so that the
  // grid lines do not run over it.
  void axes() {
    const Frame& f = l_.frame;
    const Bounds& r = f.region;
    const double step = l_.tick_step;
    const double left = f.left, top = f.top;
    const double right = left + f.width(), bottom = top + f.height();
    const Rect area{left, top, f.width(), f.height()};
    rect(w_, area, {}, {{"fill", "#fbfcfe"}});
    w_.start("g", {{"id", "axes"}, {"stroke-width", "1"}});
    for (const double x : svg::ticks(r.xmin, r.xmax, step)) {
      const double px = f.px(x);
      line(w_, px, top, px, bottom, grid_colour(x, step));
      line(w_, px, bottom, px, bottom + 5, "#444444");
      svg::text(w_, px, bottom + 20, "x-tick-label", svg::tick_text(x, step),
                {{"text-anchor", "middle"}});
    }
    for (const double y : svg::ticks(r.ymin, r.ymax, step)) {
      const double py = f.py(y);
      line(w_, left, py, right, py, grid_colour(y, step));
      line(w_, left - 5, py, left, py, "#444444");
      // The labels end 9 px left of the plot, the distance y_title_offset() reckons with. An SVG
      // text's y is its baseline, so 4.5 px more centre the digits on the grid line.
      svg::text(w_, left - 9, py + 4.5, "y-tick-label", svg::tick_text(y, step),
                {{"text-anchor", "end"}});
    }
    rect(w_, area, {}, {{"fill", "none"}, {"stroke", "#444444"}});
    w_.end("g");
    // In normalized units there is no length to convert to, so the title leaves out what one unit
    // is.
    svg::text(w_, (left + right) / 2, bottom + 46, "axis-title",
              l_.length_unit == "distance units"
                  ? std::string("x  [distance units]")
                  : "x  [distance units, 1 unit = " + miles_text(l_.unit_length) + " " +
                        l_.length_unit + "]",
              {{"text-anchor", "middle"}});
    const double tx = left - l_.y_title_offset;
    const double ty = (top + bottom) / 2;
    // Turned a quarter about its own anchor, the title stays centred on the plot's height and
    // reads from bottom to top.
    svg::text(
        w_, tx, ty, "axis-title", "y  [distance units]",
        {{"text-anchor", "middle"}, {"transform", "rotate(-90 " + num(tx) + " " + num(ty) + ")"}});
  }

  void trajectory() {
    const std::string d = path_data(l_.path);
    w_.element("path", {{"id", "trajectory"},
                        {"d", d},
                        {"fill", "none"},
                        {"stroke", path_colour},
                        {"stroke-width", "1.6"},
                        {"stroke-linejoin", "round"},
                        {"stroke-linecap", "round"}});
    // The arrowheads follow the path so that they lie on its line, and they inherit their fill
    // from the group.
    w_.start("g", {{"id", "arrows"}, {"fill", path_colour}});
    for (const Arrow& a : l_.arrows) {
      w_.element("polygon", {{"points", points({a.tip, a.left, a.right})}});
    }
    w_.end("g");
  }

  void day_ticks() {
    w_.start("g", {{"id", "day-ticks"}, {"stroke", day_colour}});
    for (const DayTick& t : l_.day_ticks) {
      // Labelled ticks are thicker as well as longer. The day written here is negative for a run
      // backwards in time.
      line(w_, t.a.x, t.a.y, t.b.x, t.b.y, day_colour,
           {{"class", "day-tick"},
            {"data-day", t.day},
            {"stroke-width", t.labelled ? "2.2" : "1.4"}});
    }
    w_.end("g");
  }

  void day_labels() {
    w_.start("g", {{"id", "day-labels"}});
    for (const DayLabel& label : l_.day_labels) {
      const Rect& box = label.box;
      rect(w_, box, {}, {{"rx", "3"}, {"fill", "#ffffff"}, {"fill-opacity", "0.85"}});
      // The padding and font size are those day_label_by() sized the box with, so the text fills
      // it evenly. The 0.8 drops the baseline most of a font size below the padding, as y names
      // the baseline and not the top.
      svg::text(w_, box.x + day_label_pad, box.y + day_label_pad + 0.8 * day_label_size,
                "day-label", label.text, {{"data-day", label.day}});
    }
    w_.end("g");
  }

  // The circles of the inertial frame, thin and dashed under the path.
  void orbits(const std::vector<Orbit>& orbits) {
    for (const Orbit& o : orbits) {
      circle(w_, o.id, o.circle.at, o.circle.radius,
             {{"fill", "none"},
              {"stroke", "#9aa0a8"},
              {"stroke-width", "1"},
              {"stroke-dasharray", "6 4"}});
    }
  }

  // The zero-velocity curve over its shaded region, under the path.
  void zero_velocity_curve(const ZeroVelocityLayer& zv) {
    // The layer can come with equilibrium points but no curve, and those are painted separately,
    // over the bodies.
    if (!zv.curve) return;
    w_.start("g", {{"id", "zero-velocity"}});
    // The clip is defined ahead of its use, and both calls must give it the same name. It is
    // separate from the view's "plot-clip", so it works without a view.
    zero_velocity::define_clip(w_, zv.map, "plot-area");
    zero_velocity::draw_level(w_, zv.grid, zv.jacobi, zv.map,
                              {zero_velocity_colour, 1.8, forbidden_colour, 0.22}, "plot-area");
    w_.end("g");
  }

  void bodies() {
    earth(l_.earth, "earth");
    moon(l_.moon, "moon");
  }

  void earth(const Mark& m, const std::string& id) {
    if (l_.earth_ringed) {
      // The ring has a fixed radius, while the disc inside keeps the mark's own.
      circle(w_, id + "-ring", m.at, moon_ring_radius,
             {{"fill", "none"},
              {"stroke", "#174a7c"},
              {"stroke-width", "1"},
              {"stroke-dasharray", "3 2"}});
    }
    circle(w_, id, m.at, m.radius,
           {{"fill", earth_colour}, {"stroke", "#174a7c"}, {"stroke-width", "0.8"}});
  }

  // The Moon to scale in its ring, whose radius the mark has.
  void moon(const Mark& m, const std::string& id) {
    circle(w_, id + "-ring", m.at, m.radius,
           {{"fill", "none"},
            {"stroke", "#777777"},
            {"stroke-width", "1"},
            {"stroke-dasharray", "3 2"}});
    circle(w_, id, m.at, l_.moon_radius,
           {{"fill", moon_colour}, {"stroke", "#555555"}, {"stroke-width", "0.4"}});
  }

  // Later marks cover earlier ones where they meet. The start is a hollow ring, so what lies under
  // it still shows.
  void marks() {
    circle(w_, "start-mark", l_.start.at, l_.start.radius,
           {{"fill", "none"}, {"stroke", start_colour}, {"stroke-width", "2.5"}});
    // The end is a square whose mark radius is half its side.
    const double half = l_.end.radius;
    rect(w_, {l_.end.at.x - half, l_.end.at.y - half, 2 * half, 2 * half}, {{"id", "end-mark"}},
         {{"fill", end_colour}});
    if (l_.perigee) {
      circle(w_, "perigee-mark", l_.perigee->at, l_.perigee->radius,
             {{"fill", perigee_colour}, {"stroke", "#ffffff"}, {"stroke-width", "1.5"}});
    }
    if (l_.closest) {
      circle(w_, "closest-return-mark", l_.closest->at, l_.closest->radius,
             {{"fill", return_colour}, {"stroke", "#5c3500"}, {"stroke-width", "1"}});
    }
    // Painted last so that the cross stays visible over the end square when both are at the same
    // place.
    if (l_.impact) {
      // A cross where the run ended inside a body.
      const Point c = l_.impact->at;
      const double r = l_.impact->radius;
      w_.start("g", {{"id", "impact-mark"}});
      line(w_, c.x - r, c.y - r, c.x + r, c.y + r, impact_colour, {{"stroke-width", "3"}});
      line(w_, c.x - r, c.y + r, c.x + r, c.y - r, impact_colour, {{"stroke-width", "3"}});
      w_.end("g");
    }
  }

  // A label of the plot: its leader, then its box and lines, the first bold.
  void plot_label(const PlacedLabel& label) {
    // The leader goes before the box, which then covers any part of it that reaches inside.
    if (label.leader) {
      const Leader& l = *label.leader;
      line(w_, l.from.x, l.from.y, l.to.x, l.to.y, "#707070", {{"stroke-width", "1"}});
    }
    w_.start("g", {{"id", label.id}, {"class", "label"}});
    rect(w_, label.box, {},
         {{"rx", "4"}, {"fill", "#ffffff"}, {"fill-opacity", "0.92"}, {"stroke", "#c4c8ce"}});
    for (std::size_t k = 0; k < label.lines.size(); ++k) {
      // Line k has its baseline k * label_line below the first. This spacing has to agree with the
      // height label_beside() computes, and the bold first line with the width it measures.
      svg::text(w_, label.box.x + label_pad,
                label.box.y + label_pad + 0.78 * label_size + k * label_line,
                k == 0 ? "label bold" : "label", label.lines[k].text);
    }
    w_.end("g");
  }

  // A label of the enlargement: the lines of passes bold in their colours.
  void inset_label(const PlacedLabel& label) {
    if (label.leader) {
      const Leader& l = *label.leader;
      line(w_, l.from.x, l.from.y, l.to.x, l.to.y, label.colour, {{"stroke-width", "1"}});
    }
    w_.start("g", {{"id", label.id}, {"class", "inset-label"}});
    rect(w_, label.box, {},
         {{"rx", "4"}, {"fill", "#ffffff"}, {"fill-opacity", "0.92"}, {"stroke", label.colour}});
    for (std::size_t j = 0; j < label.lines.size(); ++j) {
      const PlacedLabel::Line& l = label.lines[j];
      Attributes more = {{"data-pass", l.pass}};
      // Set as an inline style because a class rule in the style sheet would override a fill
      // attribute.
      if (!l.colour.empty()) more.push_back({"style", "fill:" + l.colour});
      svg::text(w_, label.box.x + label_pad,
                label.box.y + label_pad + 0.78 * label_size + j * label_line,
                l.colour.empty() ? "label" : "label bold", l.text, more);
    }
    w_.end("g");
  }

  void inset(const Inset& inset) {
    const Rect& sq = inset.square;
    char heading[96];
    // Only the Earth's name takes an article in the heading.
    const std::string body = l_.primary == "Earth" ? "the Earth" : l_.primary;
    // One decimal below 10 and none from there on: 8.3 stays "8.3" and 12.6 becomes "13". A long
    // body name is cut to what the buffer holds, its terminator included.
    std::snprintf(heading, sizeof heading, "Near %s, enlarged %.*f times", body.c_str(),
                  inset.zoom < 10 ? 1 : 0, inset.zoom);
    // What it shows [distance units]: xmin xmax ymin ymax.
    const Bounds& r = inset.region;
    std::string region;
    for (const double v : {r.xmin, r.xmax, r.ymin, r.ymax}) {
      if (!region.empty()) region += ' ';  // piece by piece, as in points()
      region += svg::printed("%.17g", v);
    }
    w_.start("g", {{"id", "inset"}, {"data-region", region}});
    svg::text(w_, sq.x, sq.y - 12, "legend bold", heading, {{"id", "inset-heading"}});
    rect(w_, sq, {{"id", "inset-frame"}},
         {{"fill", "#fbfcfe"},
          {"stroke", marker_colour},
          {"stroke-width", "1.3"},
          {"stroke-dasharray", "5 3"}});
    // The body goes under the passes, so that a path running across its disc stays visible.
    circle(w_, "inset-earth", inset.earth.at, inset.earth.radius,
           {{"fill", earth_colour}, {"stroke", "#174a7c"}, {"stroke-width", "0.8"}});
    for (const InsetPass& pass : inset.passes) inset_pass(pass);
    // The name is written inside the disc, so only a disc of at least 16 px radius gets one. It
    // follows the passes to stay readable over them.
    if (inset.earth.radius >= 16) {
      svg::text(w_, inset.earth.at.x, inset.earth.at.y + 5, "label bold", l_.primary,
                {{"text-anchor", "middle"}, {"style", "fill:#ffffff"}});
    }
    if (inset.perigee) {
      circle(w_, "inset-perigee-mark", inset.perigee->at, inset.perigee->radius,
             {{"fill", perigee_colour}, {"stroke", "#ffffff"}, {"stroke-width", "1.5"}});
    }
    for (const PlacedLabel& label : inset.labels) inset_label(label);
    // Below the square: a bar of a round number of miles, and what the dots are.
    const double x = sq.x + 2, y = sq.y + sq.h + 14;
    w_.element("rect", {{"id", "inset-scale-bar"},
                        {"x", x},
                        {"y", y},
                        {"width", inset.bar_length},
                        {"height", "6"},
                        {"fill", "#333333"}});
    svg::text(w_, x + inset.bar_length + 10, y + 7, "note",
              with_commas(inset.bar_miles) + " " + l_.length_unit, {{"id", "inset-scale-text"}});
    // The dots are joined by straight segments, so their spacing in days tells a reader how coarse
    // the curve is.
    svg::text(w_, x, y + 30, "note",
              "Dots: the report's positions, one every " + l_.row_days + " days");
    svg::text(w_, x, y + 30 + note_line, "note", "(straight between them, as in the plot)");
    w_.end("g");
  }

  void inset_pass(const InsetPass& pass) {
    std::string d;
    for (const std::vector<Point>& run : pass.runs) {
      // Each run opens with its own M, so stretches outside the enlargement are not bridged by a
      // line. A run needs at least one point, as its first is read unasked.
      d += (d.empty() ? "M " : " M ") + num(run[0].x) + "," + num(run[0].y);
      for (std::size_t k = 1; k < run.size(); ++k) d += " L " + num(run[k].x) + "," + num(run[k].y);
    }
    const std::string id = std::to_string(pass.number);
    w_.element("path", {{"id", "inset-pass-" + id},
                        {"class", "inset-pass"},
                        {"d", d},
                        {"fill", "none"},
                        {"stroke", pass.colour},
                        {"stroke-width", pass.width},
                        {"stroke-linejoin", "round"},
                        {"stroke-linecap", "round"},
                        {"stroke-opacity", "0.9"}});
    // The colours and the pass's number sit on the group, and the circles inherit the paint. The
    // dots follow the line so that their white rims stand out on it.
    w_.start("g", {{"class", "inset-rows"},
                   {"data-pass", id},
                   {"fill", pass.colour},
                   {"stroke", "#ffffff"},
                   {"stroke-width", "0.8"}});
    for (const Point& p : pass.rows) w_.element("circle", {{"cx", p.x}, {"cy", p.y}, {"r", "2.8"}});
    w_.end("g");
    if (pass.arrow) {
      const Arrow& a = *pass.arrow;
      w_.element("polygon", {{"class", "inset-arrow"},
                             {"points", points({a.tip, a.left, a.right})},
                             {"fill", pass.colour}});
    }
  }

  void legend() {
    const Legend& legend = l_.legend;
    const Rect& panel = legend.panel;
    w_.start("g", {{"id", "legend"}});
    rect(w_, panel, {}, {{"rx", "6"}, {"fill", "#f7f8fa"}, {"stroke", "#c4c8ce"}});
    svg::text(w_, panel.x + 14, panel.y + 22, "legend bold", "Legend");
    for (const LegendEntry& e : legend.entries) {
      // An entry's y is the centre of its icon. The name's baseline is 5 px lower to look level
      // with it, and the note follows 17 px below the name.
      icon(e.icon, legend.icon_x, e.y, e.colour);
      svg::text(w_, panel.x + 46, e.y + 5, "legend", e.name);
      if (!e.note.empty()) svg::text(w_, panel.x + 46, e.y + 22, "note", e.note);
    }
    scale_bar();
    // The notes start where the layout put them and step down evenly, so the panel must have been
    // made tall enough for their number.
    double y = legend.notes_y;
    for (const std::string& text : legend.notes) {
      svg::text(w_, panel.x + 14, y, "note", text);
      y += note_line;
    }
    w_.end("g");
  }

  // Draws a small likeness of a mark centred on (x, y), without ids, as those belong to the marks
  // in the plot. `colour` matters only to the trajectory, where several reports have paths of
  // different colours.
  void icon(LegendEntry::Icon icon, double x, double y, const std::string& colour = "") {
    const auto disc = [&](double r, std::string_view colour) {
      w_.element("circle", {{"cx", x}, {"cy", y}, {"r", r}, {"fill", colour}});
    };
    const auto ring = [&](double r, std::string_view colour, double width, bool dashed) {
      Attributes a = {{"cx", x},        {"cy", y},          {"r", r},
                      {"fill", "none"}, {"stroke", colour}, {"stroke-width", width}};
      if (dashed) a.push_back({"stroke-dasharray", "3 2"});
      w_.element("circle", a);
    };
    using Icon = LegendEntry::Icon;
    switch (icon) {
      case Icon::trajectory:
        // An empty colour means the main path's own. c_str() gives both branches one type, and its
        // pointer holds for the call because the string outlives it.
        line(w_, x - 14, y, x + 14, y, colour.empty() ? path_colour : colour.c_str(),
             {{"stroke-width", "2"}});
        break;
      case Icon::direction:
        w_.element(
            "polygon",
            {{"points",
              points({{x + 7, y}, {x - 4, y - arrow_half_width}, {x - 4, y + arrow_half_width}})},
             {"fill", path_colour}});
        line(w_, x - 14, y, x + 2, y, path_colour, {{"stroke-width", "1.6"}});
        break;
      case Icon::day_ticks:
        // One long tick between two short ones shows the difference between labelled and plain
        // days, with the lengths and widths used in the plot.
        line(w_, x, y - labelled_tick_half, x, y + labelled_tick_half, day_colour,
             {{"stroke-width", "2.2"}});
        for (const double dx : {-10.0, 10.0}) {
          line(w_, x + dx, y - day_tick_half, x + dx, y + day_tick_half, day_colour,
               {{"stroke-width", "1.4"}});
        }
        break;
      case Icon::earth:
        disc(6, earth_colour);
        break;
      // The ring repeats by hand the stroke colour and dashes that earth() uses, and the moon's
      // icon does the same for moon(); a change in one place has to be made in the other.
      case Icon::earth_ringed:
        disc(1.6, earth_colour);
        ring(moon_ring_radius, "#174a7c", 1, true);
        break;
      case Icon::moon:
        disc(1.6, moon_colour);
        ring(moon_ring_radius, "#777777", 1, true);
        break;
      // The sizes of this icon and the next ones come from the style constants, not from the marks
      // of this layout.
      case Icon::start:
        ring(start_radius, start_colour, 2.5, false);
        break;
      case Icon::end:
        rect(w_, {x - end_half_side, y - end_half_side, 2 * end_half_side, 2 * end_half_side}, {},
             {{"fill", end_colour}});
        break;
      case Icon::perigee:
        disc(perigee_radius, perigee_colour);
        break;
      case Icon::closest:
        disc(return_radius, return_colour);
        break;
      case Icon::zero_velocity:
        // The curve is shown as the upper edge of its shaded region. The opacity 0.22 and the
        // width 1.8 repeat the values given to draw_level() and have to follow them.
        rect(w_, {x - 14, y - 8, 28, 16}, {},
             {{"fill", forbidden_colour}, {"fill-opacity", "0.22"}});
        line(w_, x - 14, y - 8, x + 14, y - 8, zero_velocity_colour, {{"stroke-width", "1.8"}});
        break;
      case Icon::equilibrium:
        w_.element("circle", {{"cx", x},
                              {"cy", y},
                              {"r", "4.5"},
                              {"fill", "#ffffff"},
                              {"stroke", "#7a1f5c"},
                              {"stroke-width", "1.6"}});
        line(w_, x - 2.5, y - 2.5, x + 2.5, y + 2.5, "#7a1f5c", {{"stroke-width", "1.4"}});
        line(w_, x - 2.5, y + 2.5, x + 2.5, y - 2.5, "#7a1f5c", {{"stroke-width", "1.4"}});
        break;
      case Icon::orbit:
        w_.element("circle", {{"cx", x},
                              {"cy", y},
                              {"r", "11"},
                              {"fill", "none"},
                              {"stroke", "#9aa0a8"},
                              {"stroke-width", "1"},
                              {"stroke-dasharray", "6 4"}});
        break;
    }
  }

  // The scale bar in miles, with its heading.
  void scale_bar() {
    const Legend& legend = l_.legend;
    // The length and the number of the bar were fixed together by the layout, so neither can be
    // changed here alone.
    const double x = legend.panel.x + 18, length = legend.bar_length;
    svg::text(w_, legend.panel.x + 14, legend.scale_y + 14, "legend bold", "Scale");
    const double bar_y = legend.scale_y + 30;
    w_.start("g", {{"id", "scale"}});
    // The left half is filled and the outline then spans the whole length, so the bar reads as two
    // equal parts. With bar_miles at 0.2 the figures beneath are 0, 0.1 and 0.2.
    w_.element(
        "rect",
        {{"x", x}, {"y", bar_y}, {"width", length / 2}, {"height", "7"}, {"fill", "#333333"}});
    w_.element("rect", {{"id", "scale-bar"},
                        {"x", x},
                        {"y", bar_y},
                        {"width", length},
                        {"height", "7"},
                        {"fill", "none"},
                        {"stroke", "#333333"}});
    svg::text(w_, x, bar_y + 24, "note", "0", {{"text-anchor", "middle"}});
    // Whole miles or km; fractions of a distance unit as %g.
    const auto bar_text = [&](double v) {
      return l_.length_unit == "distance units" ? svg::printed("%g", v) : miles_text(v);
    };
    svg::text(w_, x + length / 2, bar_y + 24, "note", bar_text(legend.bar_miles / 2),
              {{"text-anchor", "middle"}});
    svg::text(w_, x + length, bar_y + 24, "note", bar_text(legend.bar_miles),
              {{"text-anchor", "middle"}});
    svg::text(w_, x + length + 12, bar_y + 7.5, "legend", l_.length_unit,
              {{"id", "scale-bar-unit"}});
    w_.end("g");
  }

  // Only a reference, so the layout must outlive the Emitter.
  const PictureLayout& l_;
  // Everything written adds to this one text, so an Emitter serves for a single write().
  Writer w_;
  std::string extra_style_;  // rules of the rotating frame's own marks
};

// Whole pixels: a PNG of a picture 1385.49 px wide would end in a column
// only half painted, which shows on a dark slide.
template <class Layout>
std::string write_out(Layout layout) {
  // The layout is a copy of the caller's, and its size has to be settled before head() puts it
  // into the document.
  layout.width = std::ceil(layout.width);
  layout.height = std::ceil(layout.height);
  // The layout is passed twice: the constructor sees the part common to both frames, while its
  // full type selects the matching write().
  return Emitter(layout).write(layout);
}

}  // namespace

std::string draw_picture(const ParsedReport& report, const std::string& source_name,
                         PictureFrame frame, const ZeroVelocityChoice& zero_velocity,
                         const View& view, const std::vector<Overlay>& others,
                         const std::string& first_label) {
  // The zero-velocity choice, the view, the overlays and the first label have no effect in the
  // inertial frame.
  if (frame == PictureFrame::inertial) return write_out(lay_out_inertial(report, source_name));
  return write_out(lay_out_rotating(report, source_name, zero_velocity, view, others, first_label));
}

}  // namespace plot
