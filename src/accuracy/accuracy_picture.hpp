// The accuracy runs as one SVG picture of three panels: the drift of the
// Jacobi constant over the run at each step, the error of the end against
// the step on log-log axes beside a line of slope 4, and the depth of every
// pass by the Earth at each step, zoomed to a few tens of miles.
#pragma once

#include <string>

#include "accuracy/runs.hpp"

namespace selvorin::accuracy {

// The whole SVG document (800 px wide). Without the converged runs the end
// errors are measured against the finest trial and no converged curve is drawn.
std::string draw_accuracy_picture(const Runs& runs);

}  // namespace selvorin::accuracy
