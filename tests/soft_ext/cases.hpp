// Every case of a level, family by family in a fixed order (the frozen table
// keeps its sample in that order), and the sample itself.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "case.hpp"
#include "cases_doubles.hpp"
#include "cases_extended.hpp"
#include "operands.hpp"
#include "random.hpp"

namespace numeric::cases {

// Calls visit(Case) for every case of the level. Every sum and difference
// is also rounded on to double, every product of two doubles also taken as
// a * (b / 2), and every root of a double also rounded on to double.
template <class Visit>
void for_each_case(const Level& level, Visit&& visit_one) {
  const auto visit = [&](const Case& c) {
    visit_one(c);
    if (c.op == Op::add) visit_one(Case{Op::store_sum, c.a, c.b});
    if (c.op == Op::sub) visit_one(Case{Op::store_difference, c.a, c.b});
    if (c.op == Op::product) visit_one(Case{Op::half_product, c.a, c.b});
    if (c.op == Op::root) visit_one(Case{Op::store_root, c.a, c.b});
  };
  const std::vector<std::uint64_t> pats = sig_patterns(level.wide_patterns);

  // The extended format's own operations, drawing on one random source.
  special_value_cases(visit);
  exponent_cross_cases(pats, visit);
  alignment_cases(pats, visit);
  product_edge_cases(pats, visit);
  tiny_result_cases(pats, visit);
  to_double_rounding_cases(pats, visit);
  every_double_cases(pats, visit);
  Random random(0x5E1F0817);
  integer_cases(random, visit);
  halfway_product_cases(level, random, visit);
  near_halfway_quotient_cases(level, random, visit);
  near_halfway_root_cases(level, random, visit);
  random_operand_cases(level, random, visit);

  // The run's operations on doubles, each family with a source of its own.
  double_product_cases(level, visit);
  cube_cases(level, visit);
  double_sum_cases(level, visit);
  weighted_sum_cases(level, visit);
  twice_rounded_sum_cases(level, visit);
  twice_rounded_root_cases(level, visit);
}

// The sample of the core cases frozen in the table: an even share of each
// operation's cases, about per_op of them.
template <class Visit>
void for_each_table_case(Visit&& visit, std::uint32_t per_op = 3000) {
  std::array<std::uint64_t, op_table.size()> total{}, seen{};
  for_each_case(core_level, [&](const Case& c) { ++total[static_cast<std::size_t>(c.op)]; });
  for_each_case(core_level, [&](const Case& c) {
    const auto k = static_cast<std::size_t>(c.op);
    const std::uint64_t stride = std::max<std::uint64_t>(1, total[k] / per_op);
    if (seen[k]++ % stride == 0) visit(c);
  });
}

}  // namespace numeric::cases
