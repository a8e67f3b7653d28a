/*
 * Builds the one-line message for a run that ended inside a body, joining the body's name, the
 * step and the formatted times.
 */
#include "orbit/impact_message.hpp"

#include "selvorin/fixed.hpp"

namespace orbit {

namespace {

std::string fixed(double value) {
  std::string text;
  selvorin::append_fixed5(text, value, 0);
  return text;
}

}  // namespace

// In normalized units the days part is an empty string and `days` goes unread.
std::string impact_message(const systems::Choice& chosen, bool on_secondary, std::int64_t step,
                           double time, double days) {
  return "selvorin-orbit: impact on " +
         std::string(on_secondary ? chosen.system.secondary : chosen.system.primary) + " at step " +
         std::to_string(step) + ", t = " + fixed(time) + " time units" +
         (chosen.normalized ? std::string() : " (" + fixed(days) + " days)") +
         ": the run ends there (--on-impact continue steps on)\n";
}

}  // namespace orbit
