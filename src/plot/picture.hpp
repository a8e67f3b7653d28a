// The SVG picture of a report: the trajectory in the rotating frame with the
// Earth and the Moon to scale, the start, the perigee and the closest return,
// axes, a legend and a scale bar.
#pragma once

#include <string>

#include "plot/report_reader.hpp"

namespace plot {

// The whole SVG document. `source_name` names the report in the subtitle.
std::string draw_picture(const ParsedReport& report, const std::string& source_name);

}  // namespace plot
