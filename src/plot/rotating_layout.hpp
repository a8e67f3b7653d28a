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

// The layout of the picture of `report` in the rotating frame; `source_name`
// names the report in the subtitle.
RotatingLayout lay_out_rotating(const ParsedReport& report, const std::string& source_name,
                                const ZeroVelocityChoice& zero_velocity = {});

}  // namespace plot
