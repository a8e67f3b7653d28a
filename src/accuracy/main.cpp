// selvorin-accuracy: what the report's figures are worth. Runs the built-in
// start at the built-in step and at 1/2, 1/4 and 1/8 of it and prints the
// Jacobi-constant drift, the end point, the perigee and the closest return of
// each, side by side; with --svg FILE also draws them.
#include <cstdio>
#include <string>
#include <string_view>

#include "accuracy/accuracy_picture.hpp"
#include "accuracy/table.hpp"
#include "plot/output_file.hpp"

int main(int argc, char** argv) {
  std::string picture;  // the file for --svg, if asked for
  if (argc == 3 && std::string_view(argv[1]) == "--svg") {
    picture = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: selvorin-accuracy [--svg FILE]\n");
    return 1;
  }
  const selvorin::accuracy::Runs runs = selvorin::accuracy::make_runs();
  selvorin::accuracy::print_accuracy(stdout, runs);
  if (std::fflush(stdout) != 0) return 1;
  if (picture.empty()) return 0;
  const std::string error =
      plot::write_whole(picture, selvorin::accuracy::draw_accuracy_picture(runs));
  if (error.empty()) return 0;
  std::fprintf(stderr, "selvorin-accuracy: cannot write the picture %s: %s\n", picture.c_str(),
               error.c_str());
  return 2;
}
