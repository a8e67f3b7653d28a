#include "systems/systems.hpp"

#include <array>

namespace systems {
namespace {

// Masses from the bodies' GM (km^3/s^2): mu = GM2 / (GM1 + GM2). The time
// unit is the period over 2 pi, worked out to 30 digits (mpmath) and rounded
// here; systems_test.cpp checks each against its period.
constexpr std::array<System, 7> systems_table{{
    {"earth-moon", "Earth", "Moon",
     0.01212856276531231,  // 1/82.45, the built-in run's
     "miles", 238000, 27.3318560862312, 4.35, 4000, 1080,
     "the built-in run's numbers (Moon radius: NASA Moon fact sheet, 1737.4 km)"},
    {"sun-earth", "Sun", "Earth",
     3.040423404760033e-06,  // the Earth and the Moon together
     "km", 149597870.7, 365.256363004, 58.13235566785428, 695700, 6371.0,
     "GM: JPL DE440; 1 au (IAU 2012); sidereal year; radii: IAU 2015 nominal Sun, "
     "Earth's mean"},
    {"sun-jupiter", "Sun", "Jupiter", 9.538811519345121e-04, "km", 778.479e6, 4332.589,
     689.5529557355717, 695700, 69911,
     "GM: JPL DE440 (Jupiter's system); orbit and radius: NASA Jupiter fact sheet"},
    {"jupiter-europa", "Jupiter", "Europa", 2.528002769605928e-05, "km", 671100, 3.551181,
     0.5651880099640200, 69911, 1560.8,
     "JPL Solar System Dynamics: planetary satellite physical parameters (JUP365) and "
     "mean orbital parameters"},
    {"saturn-titan", "Saturn", "Titan", 2.366393349989259e-04, "km", 1221870, 15.945421,
     2.537792571831313, 58232, 2574.7,
     "JPL Solar System Dynamics: planetary satellite physical parameters (SAT441) and "
     "mean orbital parameters"},
    {"mars-phobos", "Mars", "Phobos", 1.654744246098620e-08, "km", 9376, 0.31891023,
     0.05075613950707325, 3389.5, 11.08,
     "JPL Solar System Dynamics: planetary satellite physical parameters (MAR097) and "
     "mean orbital parameters"},
    {"pluto-charon", "Pluto", "Charon", 0.1085414360109895, "km", 19596, 6.3872273,
     1.016558797446500, 1188.3, 606.0,
     "GM: Brozovic et al. 2015 (PLU055); orbit and radii: JPL Solar System Dynamics"},
}};

}  // namespace

std::span<const System> table() { return systems_table; }

const System* find(std::string_view name) {
  for (const System& s : systems_table)
    if (s.name == name) return &s;
  return nullptr;
}

const System& earth_moon() { return systems_table[0]; }

}  // namespace systems
