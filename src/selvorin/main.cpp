// selvorin: a spacecraft under the gravity of the Earth and the Moon, stepped
// 10,000 times with fourth-order Runge-Kutta; the trajectory and the closest
// approaches go to selvorin.txt.
#include "selvorin/run.hpp"

int main(int /*argc*/, char** /*argv*/) { return selvorin::run(); }
