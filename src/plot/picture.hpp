// The SVG picture of a report: the trajectory in the rotating frame with the
// Earth and the Moon to scale, the start, the perigee and the closest return,
// axes, a legend and a scale bar; or the trajectory in the inertial frame.
#pragma once

#include <string>

#include "plot/report_reader.hpp"
#include "plot/rotating_layout.hpp"
#include "plot/zero_velocity_layer.hpp"

namespace plot {

// The frame the path is drawn in: turning with the Moon, or not turning,
// about the centre of mass.
enum class PictureFrame { rotating, inertial };

// The whole SVG document. `source_name` names the report in the subtitle;
// `zero_velocity` what the rotating frame shows of the zero-velocity curve
// (the inertial frame shows none); `view` a window of the rotating frame;
// `others` further reports of the same system, drawn over the first in the
// rotating frame, `first_label` the first's legend entry beside them.
std::string draw_picture(const ParsedReport& report, const std::string& source_name,
                         PictureFrame frame = PictureFrame::rotating,
                         const ZeroVelocityChoice& zero_velocity = {}, const View& view = {},
                         const std::vector<Overlay>& others = {},
                         const std::string& first_label = "");

}  // namespace plot
