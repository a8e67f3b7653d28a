// The system a program's run is set in, as its command line chooses it:
// --system NAME (a pair of the table), --mu MU (that pair's mass fraction,
// or without --system a pair of its own in normalized units), --radii R1,R2
// (the bodies' radii) and --list-systems. One copy of these options for
// every program.
#pragma once

#include <getopt.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "systems/systems.hpp"

namespace systems {

// The system of a run: a pair of the table, perhaps with its mass fraction
// changed, or a pair of its own in normalized units.
struct Choice {
  System system = earth_moon();  // names, units, radii; mu as the run takes it
  bool normalized = false;       // no --system: the run's own units, no real ones
  bool has_radii = true;         // false: no radii, so no impact is told

  // Whether the names and units are the built-in pair's (its mass fraction may differ).
  bool is_earth_moon() const { return !normalized && system.name == earth_moon().name; }

  // A body's radius [distance units]: the table's over the distance
  // (rounded from the extended quotient), or --radii's as given; 0 without radii.
  double primary_radius() const;
  double secondary_radius() const;
};

// The option codes, above any character and any program's own codes.
enum OptionCode { system_option = 0x1000, mu_option, radii_option, list_option };

// The four options as getopt_long takes them.
extern const option long_options[4];

// A program's own options followed by the four, ended by the zero entry
// getopt_long wants. `own` ends in that zero entry too.
std::vector<option> with_system_options(const option* own);

// The options' lines of --help, each ending in "\n".
std::string help_lines();

// The table as --list-systems prints it, each line ending in "\n".
std::string list_text();

// Reads the options of one command line, in any order, then settles them.
class ChoiceOptions {
 public:
  // Takes the value of the option `code` (a code of OptionCode). Empty
  // when good, else what is wrong with the value (the option is not named).
  std::string take(int code, std::string_view value);

  // --list-systems was given.
  bool list() const { return list_; }

  // The system chosen, or nothing with `wrong` set to the message.
  std::optional<Choice> choice(std::string& wrong) const;

 private:
  std::optional<std::string> name_;  // --system
  std::optional<double> mu_;         // --mu
  std::optional<double> radii_[2];   // --radii [length unit or distance units]
  bool list_ = false;
};

// The shortest digits that read back, written without an exponent where it
// is from -20 to 20 ("238000", "0.00001", "689.5529557355717").
std::string plain(double value);

// The same with the whole part grouped by commas ("238,000").
std::string grouped(double value);

}  // namespace systems
