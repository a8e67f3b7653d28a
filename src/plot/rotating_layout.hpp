// Where everything of the orbit picture in the rotating frame goes: the
// layout pass. The frame turns with the Moon, so that the Earth and the Moon
// stand still on the x axis; with the path, its marks and labels, the
// enlargement of the Earth's surroundings where a pass comes near it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/picture_geometry.hpp"
#include "plot/report_reader.hpp"
#include "plot/zero_velocity_layer.hpp"

namespace plot {

// One pass by the Earth in the enlargement.
struct InsetPass {
  int number;  // from 1, of all the passes
  std::string colour;
  double width;                          // of its track [px]
  std::vector<std::vector<Point>> runs;  // the track cut to the square, in unbroken runs [px]
  std::vector<Point> rows;               // the report's rows inside the square [px]
  std::optional<Arrow> arrow;            // the way the craft goes just after the pass
};

// The enlargement of the Earth's surroundings, below the plot.
struct Inset {
  Rect marker;    // its frame in the plot [px]
  Rect square;    // where it is drawn [px]
  Bounds region;  // what it shows [distance units]
  double zoom;    // its scale to the plot's
  Mark earth;
  std::vector<InsetPass> passes;
  std::optional<Mark> perigee;
  std::vector<PlacedLabel> labels;
  double bar_length;  // the scale bar [px]
  double bar_miles;   // what it stands for [miles]
};

// The picture in the rotating frame: the shared geometry and the enlargement.
struct RotatingLayout : PictureLayout {
  double
      enlarge_within;  // a pass this near the Earth's centre gets the enlargement [distance units]
  std::optional<Inset> inset;
  std::optional<ZeroVelocityLayer> zero_velocity;  // the curve, its region and the points
};

// A window of the rotating frame to draw in place of the whole path: the
// region given, or one about a body (by its name in the report, or
// "primary" / "secondary") that holds the path near it.
struct View {
  std::optional<Bounds> window;  // [distance units]
  std::string around;            // a body's name, any case
};

// The region of `view` for `report` [distance units]; nothing where it
// names no body of the report's system. About the smaller body: the rows
// within twice its Hill radius, (mu / 3)^(1/3), of its centre; about the
// larger: those within half the distance between the bodies; with the
// body's disc, padded. A body the path never nears gets ten of its radii.
std::optional<Bounds> view_region(const ParsedReport& report, const View& view);

// The layout of the picture of `report` in the rotating frame; `source_name`
// names the report in the subtitle; `zero_velocity` what it shows of the
// zero-velocity curve. With a view, the plot shows its region (its path cut
// at the plot's edge, the marks outside it unlabelled, no enlargement).
// Another report of the same system, drawn over the first with its label.
struct Overlay {
  const ParsedReport* report;
  std::string label;
};

// With overlays, the first report's marks and labels as alone, each other
// report's path in its own colour, and a legend entry for each path named
// by its label (`first_label` for the first).
RotatingLayout lay_out_rotating(const ParsedReport& report, const std::string& source_name,
                                const ZeroVelocityChoice& zero_velocity = {}, const View& view = {},
                                const std::vector<Overlay>& others = {},
                                const std::string& first_label = "");

}  // namespace plot
