// A run of selvorin-orbit with --method dop853: the adaptive eighth-order
// stepper from the start to --until T, trace rows at fixed times from its
// dense output, and both searches taken inside the steps.
#pragma once

#include "orbit/csv.hpp"
#include "orbit/options.hpp"
#include "selvorin/report.hpp"

namespace orbit {

// The run into the open report and CSV, the header first; returns 0,
// status_impact after its message where a step ended inside a body of a
// size (--on-impact stop), or status_step_too_small after its message where
// the step fell below the time's resolution (the report then ends after the
// rows written so far).
// The files are left for the caller to close.
int run_adaptive(const Options& options, selvorin::ReportWriter& report, CsvWriter& csv);

}  // namespace orbit
