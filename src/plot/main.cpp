// selvorin-plot: draws the trajectory of a Selvorin report as an SVG picture.
#include "common/standard_streams.hpp"
#include "plot/cli.hpp"
#include "plot/report_reader.hpp"

int main(int argc, char** argv) {
  if (!common::standard_streams_open("selvorin-plot")) return plot::status_cannot_write;
  return plot::plot_main(argc, argv);
}
