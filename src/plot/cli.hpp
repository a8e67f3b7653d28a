// The selvorin-plot program: its command line, the report in, the picture out.
#pragma once

namespace plot {

// The whole program; returns the process exit status.
int plot_main(int argc, char** argv);

}  // namespace plot
