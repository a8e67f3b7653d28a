// selvorin: a spacecraft under the gravity of the Earth and the Moon, stepped
// 10,000 times with fourth-order Runge-Kutta; the trajectory and the closest
// approaches go to selvorin.txt.
#include "common/standard_streams.hpp"
#include "selvorin/run.hpp"

int main(int /*argc*/, char** /*argv*/) {
  if (!common::standard_streams_open("selvorin")) return selvorin::status_report_failed;
  matrix start{};
  selvorin::set_initial_state(start);
  return selvorin::run(start);
}
