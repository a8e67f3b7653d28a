#include "periodic/run.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/output_file.hpp"
#include "equilibria/equilibria.hpp"
#include "numeric/ext.hpp"
#include "numeric/fault.hpp"
#include "periodic/family.hpp"
#include "periodic/lyapunov.hpp"
#include "periodic/stability.hpp"
#include "periodic/text.hpp"
#include "systems/systems.hpp"

namespace periodic {

namespace {

struct Member {
  Corrected orbit;
  Stability stability;
};

void say(const std::string& text) { std::fputs(text.c_str(), stdout); }

void complain(const std::string& text) {
  std::fprintf(stderr, "selvorin-periodic: %s\n", text.c_str());
}

std::string failure_text(const Failure& failure, const Settings& settings) {
  std::string text = describe(failure.trouble, settings);
  text += " (after " + std::to_string(failure.iterations) + " iteration" +
          (failure.iterations == 1 ? "" : "s") + ", at vy0 = " + shortest(failure.vy0);
  if (failure.any_vx) text += "; the least |vx| reached was " + shortest(failure.best_vx);
  return text + ")";
}

// Writes a file whole (or standard output for "-"); false after a message.
bool write_file(const std::string& what, const std::string& path, const std::string& content) {
  std::fflush(stdout);
  const std::string error =
      path == "-" ? common::write_to_descriptor(1, content) : common::write_whole(path, content);
  if (error.empty()) return true;
  complain("cannot write the " + what + " " + path + ": " + error);
  return false;
}

}  // namespace

int run(const Options& options) {
  numeric::arm_fault_traps();
  set_mass_fractions(options.mu);
  const Settings& settings = options.settings;
  const systems::System* system = options.system.empty() ? nullptr : systems::find(options.system);
  const double days = system != nullptr ? system->days_per_time_unit : 0.0;

  double x0 = options.x0.value_or(0.0);
  double vy = options.vy.value_or(0.0);
  if (options.around != Point::none) {
    const auto points = equilibria::points(options.mu);
    const equilibria::Point& point = points[static_cast<int>(options.around) - 1];
    const Guess guess = lyapunov_guess(point.x, *options.amplitude);
    x0 = guess.x0;
    vy = guess.vy0;
    say(std::string(point.name) + " = (" + shortest(point.x) + ", 0); the linearisation's guess " +
        "at amplitude " + shortest(*options.amplitude) + ": x0 = " + shortest(x0) +
        ", vy0 = " + shortest(vy) + "\n");
  }
  Failure failure;
  const auto orbit = correct(x0, vy, settings, failure);
  if (!orbit) {
    complain("no periodic orbit from x0 = " + shortest(x0) + ", vy = " + shortest(vy) + ": " +
             failure_text(failure, settings));
    return status_no_orbit;
  }
  say(orbit_text(*orbit, settings.crossing, days));
  Trouble trouble;
  const auto stability = judge(*orbit, settings, trouble);
  if (!stability) {
    complain("no monodromy: " + describe(trouble, settings) + " on the whole period");
    return status_no_orbit;
  }
  say(stability_text(*stability));

  std::vector<Member> members{{*orbit, *stability}};
  if (options.family > 0) {
    say("\nfamily (pseudo-arclength in x0 and vy0, ds = " + shortest(options.ds) + "):\n");
    say(table_header());
    say(table_row(0, *orbit, *stability));
    FamilyStep at = tangent_at(*orbit, options.ds, 0.0);
    for (int n = 1; n <= options.family; ++n) {
      Failure why;
      const auto next = next_orbit(at, options.ds, settings, why);
      if (!next) {
        say("the family ends after " + std::to_string(n - 1) +
            " steps: " + failure_text(why, settings) + "\n");
        break;
      }
      const auto judged = judge(next->orbit, settings, trouble);
      if (!judged) {
        say("the family ends after " + std::to_string(n - 1) +
            " steps: " + describe(trouble, settings) + " on the whole period\n");
        break;
      }
      members.push_back({next->orbit, *judged});
      say(table_row(n, next->orbit, *judged));
      at = *next;
    }
  }

  int status = 0;
  if (options.csv) {
    std::string csv = csv_header();
    for (const Member& m : members) csv += csv_row(m.orbit, m.stability);
    if (!write_file("CSV", *options.csv, csv)) status = status_cannot_write;
  }
  if (std::fflush(stdout) != 0 && errno != EPIPE) {
    complain(std::string("cannot write to standard output: ") + std::strerror(errno));
    return status_cannot_write;
  }
  return status;
}

}  // namespace periodic
