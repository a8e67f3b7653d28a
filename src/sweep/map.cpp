// The map: for each start of the grid, what becomes of it.
#include <cmath>
#include <cstring>

#include "common/number_text.hpp"
#include "sweep/sweep.hpp"

namespace sweep {

// NaN is spelled out here; other values go through a buffer that gets no terminating zero, so the
// returned end pointer marks how much to append.
void append(std::string& text, double value) {
  char digits[32];
  if (std::isnan(value)) {
    text += "nan";
    return;
  }
  text.append(digits, common::format_shortest(digits, digits + sizeof digits, value).ptr);
}

// The columns and their conditions must stay in step with `map_row`, which writes the fields in
// this order.
std::string map_header(const Options& options) {
  std::string header =
      "x0,vy0,outcome,t,closest_" + options.bodies.primary + ",closest_" + options.bodies.secondary;
  if (options.jacobi) header += ",jacobi";
  if (options.stepping.chaos) header += ",fli";
  return header + "\n";
}

// x0 outer, the second coordinate inner.
std::string map_row(const Options& options, std::int64_t index, std::vector<double>* data) {
  // A map has exactly one of the two ranges, as `parse_options` makes sure. With 5 inner values,
  // index 13 is x0 number 2 and inner number 3, both counted from 0.
  const std::int64_t inner = options.jacobi ? options.jacobi->count : options.vy0->count;
  const double x0 = options.x0.at(index / inner);
  const std::int64_t j = index % inner;
  double vy0 = 0;
  double jacobi = 0;
  Fate fate;
  if (options.jacobi) {
    jacobi = options.jacobi->at(j);
    // No real vy belongs to this x0 and Jacobi constant, so nothing is run and the fields that
    // depend on a run stay empty.
    if (!vy_from_jacobi(x0, jacobi, options.positive, vy0)) fate.outcome = Outcome::forbidden;
  } else {
    vy0 = options.vy0->at(j);
  }
  if (fate.outcome != Outcome::forbidden) fate = follow(options.bodies, options.stepping, x0, vy0);

  std::string row;
  append(row, x0);
  row += ',';
  if (fate.outcome != Outcome::forbidden) append(row, vy0);
  row += ',' + outcome_name(options.bodies, fate.outcome) + ',';
  // Only these outcomes end at a time of their own. A start inside a body gets 0 below, and the
  // others leave the field empty.
  const bool timed = fate.outcome == Outcome::escape || fate.outcome == Outcome::impact_primary ||
                     fate.outcome == Outcome::impact_secondary;
  if (timed) append(row, fate.t);
  if (fate.outcome == Outcome::inside_primary || fate.outcome == Outcome::inside_secondary) {
    append(row, 0.0);
  }
  row += ',';
  if (fate.outcome != Outcome::forbidden) {
    append(row, fate.least_primary);
    row += ',';
    append(row, fate.least_secondary);
  } else {
    // The comma between the two empty distances, so that every row has as many fields as the
    // header.
    row += ',';
  }
  if (options.jacobi) {
    row += ',';
    append(row, jacobi);
  }
  if (options.stepping.chaos) {
    row += ',';
    if (fate.outcome != Outcome::forbidden && !std::isnan(fate.fli)) append(row, fate.fli);
  }
  row += '\n';
  // Three numbers per start, appended in one go. Outcomes without a time store 0, so a reader must
  // go by the outcome. The index is exact as a double, since `parse_options` allows at most 10^9
  // starts.
  if (data != nullptr) {
    // For the picture: the grid's cell, the outcome and its time.
    data->push_back(static_cast<double>(index));
    data->push_back(static_cast<double>(static_cast<int>(fate.outcome)));
    data->push_back(timed ? fate.t : 0.0);
  }
  return row;
}

}  // namespace sweep
