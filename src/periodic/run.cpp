#include "periodic/run.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/number_text.hpp"
#include "common/output_file.hpp"
#include "equilibria/equilibria.hpp"
#include "numeric/ext.hpp"
#include "numeric/fault.hpp"
#include "orbit/orbit.hpp"
#include "periodic/family.hpp"
#include "periodic/lyapunov.hpp"
#include "periodic/picture.hpp"
#include "periodic/stability.hpp"
#include "periodic/text.hpp"
#include "render/render.hpp"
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
  text += "; after " + std::to_string(failure.iterations) + " iteration" +
          (failure.iterations == 1 ? "" : "s") + ", at vy0 = " + shortest(failure.vy0);
  if (failure.any_vx) text += ", the least |vx| reached was " + shortest(failure.best_vx);
  return text;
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

// The files asked for, tried before the work: each found and opened as it
// will be written (emptying nothing, and left as it was), and no two of
// them one file. False after a message naming the file.
bool files_can_be_written(const Options& options) {
  const std::pair<const char*, const std::optional<std::string>*> files[] = {
      {"CSV", &options.csv}, {"report", &options.report}, {"picture", &options.picture}};
  std::vector<std::pair<const char*, std::unique_ptr<common::WholeFile>>> tried;
  for (const auto& [what, path] : files) {
    if (!*path || **path == "-") continue;
    auto file = std::make_unique<common::WholeFile>();
    std::string why = file->resolve(**path);
    if (why.empty()) why = file->open();
    if (!why.empty()) {
      complain(std::string("cannot write the ") + what + " " + **path + ": " + why);
      return false;
    }
    for (const auto& [other, earlier] : tried) {
      if (file->same_file(*earlier)) {
        complain(std::string("the ") + other + " and the " + what + " are one file, " + **path +
                 ": give two names");
        return false;
      }
    }
    tried.emplace_back(what, std::move(file));
  }
  for (auto& entry : tried) entry.second->abandon();
  return true;
}

// One period of the orbit as the report of selvorin-orbit's run: N steps of
// h = T / N, N the whole number of steps of 1e-4 or less that make T (and
// at least 10,000), a trace row every N / 1000 steps.
int write_report(const Options& options, const Corrected& orbit) {
  selvorin::RunNumbers numbers;
  numbers.mu = options.system.system.mu;
  numbers.start_x = orbit.x0;
  numbers.start_y = 0.0;
  numbers.start_vx = 0.0;
  numbers.start_vy = orbit.vy0;
  const double steps = std::fmax(10000.0, std::ceil(orbit.period / 1e-4));
  numbers.steps = static_cast<std::int64_t>(steps);
  numeric::store(numbers.step, numeric::ext(orbit.period) / numeric::ext(steps));  // T / N
  numbers.every = numbers.steps / 1000;
  numbers.return_after = numbers.steps / 10;
  orbit::Options run;
  run.run = numbers;
  run.system = options.system;
  run.report = *options.report;
  std::fflush(stdout);
  return orbit::run(run);
}

// The family's picture, in the format its name asks for.
int write_picture(const Options& options, const std::vector<Member>& members) {
  const systems::Choice& chosen = options.system;
  const double mu = chosen.system.mu;
  Scene scene;
  scene.mu = mu;
  scene.primary = std::string(chosen.system.primary);
  scene.secondary = std::string(chosen.system.secondary);
  scene.primary_radius = chosen.primary_radius();
  scene.secondary_radius = chosen.secondary_radius();
  for (const equilibria::Point& p : equilibria::points(mu))
    scene.points.push_back({p.name, {p.x, p.y}});
  char mu_text[32];
  *common::format_general(mu_text, mu_text + sizeof mu_text - 1, mu, 6).ptr = '\0';
  scene.title = (members.size() == 1 ? std::string("A periodic orbit")
                                     : std::to_string(members.size()) + " periodic orbits") +
                " in the rotating frame, mu = " + std::string(mu_text) +
                (chosen.normalized ? "" : " (" + std::string(chosen.system.name) + ")");
  std::vector<DrawnOrbit> drawn;
  for (const Member& m : members) {
    drawn.push_back({orbit_path(m.orbit, options.settings), m.orbit.jacobi, m.stability.nu,
                     m.stability.stable});
  }
  const render::Format format = render::format_of_name(*options.picture);
  // The drawing is no part of the run's arithmetic: its layout, and the
  // renderer's libraries (libxml2 divides by zero on purpose as it starts),
  // go on with the traps held.
  std::fenv_t held;
  std::feholdexcept(&held);
  const render::Rendered picture = render::render(family_picture(drawn, scene), format);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&held);
  if (!picture.error.empty()) {
    complain("cannot draw the picture " + *options.picture + ": " + picture.error);
    return status_cannot_write;
  }
  return write_file("picture", *options.picture, picture.bytes) ? 0 : status_cannot_write;
}

}  // namespace

int run(const Options& options) {
  numeric::arm_fault_traps();
#if defined(SIGPIPE)
  // A reader gone from a pipe (| head) is a failed write (EPIPE), not the
  // end: the files asked for are written all the same.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(_WIN32)
  // Line ends as written (LF), on standard output too: the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const double mu = options.system.system.mu;
  set_mass_fractions(mu);
  if (!files_can_be_written(options)) return status_cannot_write;
  const Settings& settings = options.settings;
  const double days = options.system.normalized ? 0.0 : options.system.system.days_per_time_unit;

  double x0 = options.x0.value_or(0.0);
  double vy = options.vy.value_or(0.0);
  if (options.around != Point::none) {
    const auto points = equilibria::points(mu);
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
  if (options.picture && write_picture(options, members) != 0) status = status_cannot_write;
  if (options.report && write_report(options, *orbit) != 0) status = status_cannot_write;
  if (std::fflush(stdout) != 0 && errno != EPIPE) {
    complain(std::string("cannot write to standard output: ") + std::strerror(errno));
    return status_cannot_write;
  }
  return status;
}

}  // namespace periodic
