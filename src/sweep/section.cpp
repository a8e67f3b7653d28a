// The Poincare section: the crossings of y = 0 of starts on the x-axis at
// one Jacobi constant, found on the run's steps and refined inside the
// crossing step by the shared crossing rule (dynamics/crossing.hpp).
#include <cmath>

#include "common/number_text.hpp"
#include "dynamics/crossing.hpp"
#include "selvorin/run.hpp"
#include "sweep/sweep.hpp"

namespace sweep {

namespace {

// One step of the run's own stepper (rk, as selvorin-orbit steps) on the
// planar state (x, y, vx, vy).
struct RunStep {
  void operator()(dynamics::State<4>& s, double h) const {
    matrix X{};
    X.M[2] = s[0];
    X.M[3] = s[1];
    X.M[4] = s[2];
    X.M[5] = s[3];
    rk(selvorin::state_slots, X, h, 1);
    s = {X.M[2], X.M[3], X.M[4], X.M[5]};
  }
};

dynamics::Direction direction_of(Direction d) {
  switch (d) {
    case Direction::up:
      return dynamics::Direction::upward;
    case Direction::down:
      return dynamics::Direction::downward;
    case Direction::both:
      return dynamics::Direction::either;
  }
  return dynamics::Direction::either;
}

}  // namespace

std::string section_header() { return "start,x0,vy0,crossing,t,x,vx\n"; }

std::string section_rows(const Options& options, std::int64_t index, std::vector<double>* data) {
  const double x0 = options.x0.at(index);
  double vy0;
  if (!vy_from_jacobi(x0, options.jacobi->first, options.positive, vy0)) return "";
  const Bodies& b = options.bodies;
  const Fate at_start = follow(b, Stepping{options.stepping.step, 0}, x0, vy0);
  if (at_start.outcome != Outcome::bound) return "";  // inside a body

  // A start ends at an impact or an escape, as the map's does.
  const auto ended = [&](const dynamics::State<4>& s) { return ends_start(b, s[0], s[1]); };
  const dynamics::CrossingSearch search{options.stepping.step, time_limit(options),
                                        direction_of(options.direction)};
  dynamics::State<4> from{x0, 0.0, 0.0, vy0};
  double t_from = 0;
  std::string rows;
  for (std::int64_t k = 1;; ++k) {
    const auto c = dynamics::next_crossing(from, t_from, search, RunStep{}, ended);
    if (!c) break;
    append(rows, static_cast<double>(index + 1));
    rows += ',';
    append(rows, x0);
    rows += ',';
    append(rows, vy0);
    rows += ',' + std::to_string(k) + ',';
    append(rows, c->t);
    rows += ',';
    append(rows, c->state[0]);
    rows += ',';
    append(rows, c->state[2]);
    rows += '\n';
    if (data != nullptr) {
      data->push_back(static_cast<double>(index));
      data->push_back(c->state[0]);
      data->push_back(c->state[2]);
    }
    from = c->step_end;
    t_from = c->step_end_t;
  }
  return rows;
}

}  // namespace sweep
