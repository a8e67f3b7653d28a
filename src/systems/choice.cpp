/*
 * Settles which pair of bodies a run uses, and formats its numbers for people to read. take()
 * checks and stores option values one at a time, and choice() combines them afterwards, so their
 * order on the command line does not matter. Radii stay in the pair's own length unit while they
 * are stored and compared, and become distance units only in the Choice accessors. The text
 * functions build on the shortest form of a number, which plain() frees of its exponent and
 * grouped() then splits with commas.
 */
#include "systems/choice.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "numeric/ext.hpp"

namespace systems {

namespace {

// A pair of its own, --mu without --system: no names of its own, no real
// units, no radii unless --radii gives them [distance units].
constexpr System normalized_pair{"", "primary", "secondary", 0, "distance units", 1, 0,
                                 0,  0,         0,           ""};

// A double's shortest form takes at most 24 characters, as in "-2.2250738585072014e-308", so 32
// are enough.
std::string shortest(double value) {
  char text[32];
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

// r / distance, rounded once from the extended quotient [distance units].
double in_distance_units(double radius, double distance) {
  return numeric::to_double(numeric::ext(radius) / numeric::ext(distance));
}

}  // namespace

// There is no zero entry at the end, so this array cannot go to getopt_long by itself;
// with_system_options() adds one. The null flag pointers make getopt_long return the code, which
// is what take() expects.
const option long_options[4] = {
    {"system", required_argument, nullptr, system_option},
    {"mu", required_argument, nullptr, mu_option},
    {"radii", required_argument, nullptr, radii_option},
    {"list-systems", no_argument, nullptr, list_option},
};

// Radii given by --radii together with a named system are in its length unit too, so they are
// divided like the table's: 2 at a distance of 400 gives 0.005. In a normalized pair the distance
// is already the unit, and the radius is returned as it stands.
double Choice::primary_radius() const {
  if (!has_radii) return 0;
  return normalized ? system.primary_radius
                    : in_distance_units(system.primary_radius, system.distance);
}

double Choice::secondary_radius() const {
  if (!has_radii) return 0;
  return normalized ? system.secondary_radius
                    : in_distance_units(system.secondary_radius, system.distance);
}

// The loop stops at the zero entry of `own` without copying it, since getopt_long would stop there
// and miss the four options added after it. The entries hold pointers to their names, so the name
// strings must outlive the result.
std::vector<option> with_system_options(const option* own) {
  std::vector<option> all;
  for (; own->name != nullptr; ++own) all.push_back(*own);
  all.insert(all.end(), std::begin(long_options), std::end(long_options));
  all.push_back({nullptr, 0, nullptr, 0});
  return all;
}

std::string help_lines() {
  // The name in brackets is the default: a Choice starts from this pair when neither --system nor
  // --mu is given.
  return "  --system NAME        the pair of bodies, their names, units and radii\n"
         "                       (" +
         std::string(earth_moon().name) +
         "); --list-systems shows the pairs\n"
         "  --mu MU              the smaller body's mass fraction, 0 to 0.5 (the\n"
         "                       system's); without --system, a pair of its own in\n"
         "                       normalized units, its bodies \"primary\" and \"secondary\"\n"
         "  --radii R1,R2        the bodies' radii, in the system's length unit\n"
         "                       (distance units without --system; none by default)\n"
         "  --list-systems       show the pairs of bodies and end\n";
}

std::string plain(double value) {
  std::string text = shortest(value);
  const std::size_t e = text.find('e');
  // Infinity and NaN have no 'e' and leave here too, before the exponent is read.
  if (e == std::string::npos) return text;
  // d.ddde+XX: the same digits in fixed form, n - 1 - XX places after the point.
  const int exponent = std::stoi(text.substr(e + 1));
  const std::size_t point = text.find('.');
  // Counts the significant digits. In "2.38e+05" the 'e' is at 4 and the point at 1, so there are
  // 3, and a minus sign shifts both alike; "1e-05" has no point and counts 1.
  const int digits = static_cast<int>(point == std::string::npos || point > e ? 1 : e - point);
  // "1e-05" needs 1 - 1 + 5 = 5 places and becomes "0.00001". "2.38e+05" gives 3 - 1 - 5 = -3,
  // which is raised to 0 below and yields "238000".
  const int places = digits - 1 - exponent;
  if (exponent > 20 || exponent < -20) return text;
  // The longest case is 17 digits at exponent -20: 36 places, and with "0." and a sign 39
  // characters.
  char fixed[64];
  return std::string(
      fixed, common::format_fixed(fixed, fixed + sizeof fixed, value, std::max(places, 0)).ptr);
}

std::string grouped(double value) {
  std::string text = plain(value);
  if (text.find_first_of("en") != std::string::npos) return text;  // exponent, inf, nan
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  std::size_t point = text.find('.');
  if (point == std::string::npos) point = text.size();
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A comma before each third digit of the whole part, counted from its end.
    if (k > sign && k < point && (point - k) % 3 == 0) out += ',';
    out += text[k];
  }
  return out;
}

std::string list_text() {
  std::string text;
  for (const System& s : table()) {
    const std::string unit(s.length_unit);
    // The mass fraction is written in its shortest form, so a very small one may show an exponent
    // where the grouped numbers would not.
    text += std::string(s.name) + ": " + std::string(s.primary) + " and " +
            std::string(s.secondary) + ", mu " + shortest(s.mu) + ", " + grouped(s.distance) + " " +
            unit + " apart, a revolution in " + grouped(s.period_days) +
            " days (1 time unit = " + grouped(s.days_per_time_unit) + " days), radii " +
            grouped(s.primary_radius) + " and " + grouped(s.secondary_radius) + " " + unit +
            "\n    source: " + std::string(s.source) + "\n";
  }
  return text;
}

std::string ChoiceOptions::take(int code, std::string_view value) {
  switch (code) {
    case system_option:
      // Only a name found in the table is stored, and choice() relies on this when it dereferences
      // the lookup. A repeated --system replaces the earlier one.
      if (find(value) == nullptr) return "no such system (--list-systems shows them)";
      name_ = std::string(value);
      return "";
    case mu_option: {
      double mu = 0;
      std::string wrong = common::read_number_option(value, mu);
      // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
      if (wrong.empty() && !(mu >= 0 && mu <= 0.5)) wrong = "must lie from 0 to 0.5";
      // -0 is the mass fraction 0, written "0" in the report.
      if (wrong.empty()) mu_ = mu == 0 ? 0.0 : mu;
      return wrong;
    }
    case radii_option: {
      // "5" counts as 1 part, "1,2" as 2 and "1,2,3" as 3. An empty half, as in "1,", still counts
      // as a part and is left to the number reader.
      const std::size_t comma = value.find(',');
      const std::size_t parts = comma == std::string_view::npos                        ? 1
                                : value.find(',', comma + 1) == std::string_view::npos ? 2
                                                                                       : 3;
      if (parts != 2) return "needs two radii R1,R2";
      const std::string_view texts[2] = {value.substr(0, comma), value.substr(comma + 1)};
      for (int k = 0; k < 2; ++k) {
        double radius = 0;
        std::string wrong = common::read_number_option(texts[k], radius);
        // Zero is accepted and makes the body a point.
        if (wrong.empty() && !(radius >= 0)) wrong = "below 0";
        if (!wrong.empty()) {
          // The reasons are worded to follow "is", as in "R2 '-5' is below 0".
          return std::string(k == 0 ? "R1" : "R2") + " '" + std::string(texts[k]) + "' is " + wrong;
        }
        radii_[k] = radius;
      }
      return "";
    }
    case list_option:
      list_ = true;
      return "";
    // A program's own codes end up here, so it has to handle those before calling take().
    default:
      return "not an option of the system";
  }
}

std::optional<Choice> ChoiceOptions::choice(std::string& wrong) const {
  Choice chosen;
  if (name_) {
    chosen.system = *find(*name_);
  } else if (mu_) {
    // This pair carries no radii, so has_radii is turned off until --radii turns it on below.
    chosen.system = normalized_pair;
    chosen.normalized = true;
    chosen.has_radii = false;
  }
  // Applied after the pair is picked, so it overrides a named system's fraction as well as filling
  // in the normalized pair's.
  if (mu_) chosen.system.mu = *mu_;
  if (radii_[0]) {
    chosen.system.primary_radius = *radii_[0];
    chosen.system.secondary_radius = *radii_[1];
    chosen.has_radii = true;
  }
  // The bodies must not overlap: r1 + r2 below the distance between them.
  const System& s = chosen.system;
  // Both sides are in the pair's length unit. Touching bodies are refused: in a normalized pair,
  // 0.5 and 0.5 add up to the distance 1. The negated comparison refuses a NaN sum too.
  if (chosen.has_radii && !(s.primary_radius + s.secondary_radius < s.distance)) {
    wrong = "--radii " + plain(s.primary_radius) + "," + plain(s.secondary_radius) +
            ": the bodies would overlap (R1 + R2 is not below the distance between them, " +
            grouped(s.distance) + " " + std::string(s.length_unit) + ")";
    return std::nullopt;
  }
  return chosen;
}

}  // namespace systems
