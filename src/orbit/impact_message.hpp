// The message of a run that ends inside a body, for either method.
#pragma once

#include <cstdint>
#include <string>

#include "systems/choice.hpp"

namespace orbit {

// "selvorin-orbit: impact on BODY at step N, t = T time units (D days): the
// run ends there (--on-impact continue steps on)", with its line end; the
// days only where the system has real units.
std::string impact_message(const systems::Choice& chosen, bool on_secondary, std::int64_t step,
                           double time, double days);

}  // namespace orbit
