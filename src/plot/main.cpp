// selvorin-plot: draws the trajectory of a Selvorin report as an SVG picture.
#include "plot/cli.hpp"

int main(int argc, char** argv) { return plot::plot_main(argc, argv); }
