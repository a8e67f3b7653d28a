// The orbit picture in the inertial frame: the path as it runs in space,
// about the Earth-Moon centre of mass, in a frame that does not turn. The
// report's frame turns once every 2 pi time units, so that a row (x, y) at
// time t lies at (x cos t - y sin t, x sin t + y cos t) in this one, which
// is the report's frame at t = 0. With the path: the circles the Moon and
// the Earth run on, the two where they are at the start and at the end, the
// day ticks, a legend and a scale bar.
#pragma once

#include <string>
#include <vector>

#include "plot/picture_geometry.hpp"
#include "plot/report_reader.hpp"

namespace plot {

// A place in the inertial frame [distance units].
struct SpacePoint {
  double x, y;
};

// The place (x, y) of the report's frame at time t [time units] in the
// inertial frame.
SpacePoint to_inertial(double x, double y, double t);

// A circle a body runs on, about the centre of mass.
struct Orbit {
  std::string id;
  Mark circle;  // [px]
};

// The picture in the inertial frame: the shared geometry, the circles the
// Moon and the Earth run on, and the two where they are at the end (`earth`
// and `moon`: at the start).
struct InertialLayout : PictureLayout {
  std::vector<Orbit> orbits;
  Mark earth_at_end, moon_at_end;
};

// The layout of the picture of `report` in the inertial frame, with the
// run's numbers the report gives (mass fraction, start, step); `source_name`
// names the report in the subtitle. The path begins at the start (step 0)
// and goes on through every row.
InertialLayout lay_out_inertial(const ParsedReport& report, const std::string& source_name);

}  // namespace plot
