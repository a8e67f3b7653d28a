// The cases of the differential test of soft_ext: the operations, as one
// table, and what a case and its outcome are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "numeric/fault.hpp"

namespace numeric::cases {

// An x87 bit pattern. A double or an integer operand, or a double result,
// sits in sig with sign_exp 0.
struct bits80 {
  std::uint16_t sign_exp = 0;
  std::uint64_t sig = 0;
  bool operator==(const bits80&) const = default;
};

// The operations under test, in the order of op_table.
enum class Op {
  add,
  sub,
  mul,
  div,
  sqrt,
  from_double,
  from_int64,
  from_uint64,
  to_double,
  // The run's own operations, named as numeric/ext.hpp names them.
  root,
  product,
  cubed,
  sum,
  sum_twice,
  weighted_sum,
  store_sum,
  store_difference,
  half_product,
  store_root,
  last = store_root
};

// An operation as the tests and the frozen table know it.
struct OpInfo {
  Op op;
  const char* name;   // in the frozen table
  int operands;       // 1, 2, or 4 (weighted_sum)
  bool gives_double;  // the result is a double, not an extended value
};

// clang-format off
inline constexpr std::array op_table = {
    OpInfo{Op::add,              "add",              2, false},  // a + b
    OpInfo{Op::sub,              "sub",              2, false},  // a - b
    OpInfo{Op::mul,              "mul",              2, false},  // a * b
    OpInfo{Op::div,              "div",              2, false},  // a / b
    OpInfo{Op::sqrt,             "sqrt",             1, false},  // sqrt(a)
    OpInfo{Op::from_double,      "from_double",      1, false},  // a double made extended, exact
    OpInfo{Op::from_int64,       "from_int64",       1, false},  // a signed integer, exact
    OpInfo{Op::from_uint64,      "from_uint64",      1, false},  // an unsigned integer, exact
    OpInfo{Op::to_double,        "to_double",        1, true},   // a rounded to double
    OpInfo{Op::root,             "root",             1, false},  // sqrt of a double, rounded once
    OpInfo{Op::product,          "product",          2, false},  // a * b of two doubles, rounded once
    OpInfo{Op::cubed,            "cubed",            1, false},  // a^3 of a double: the square rounded, then the cube
    OpInfo{Op::sum,              "sum",              2, false},  // a + b of two doubles, rounded once
    OpInfo{Op::sum_twice,        "sum_twice",        2, false},  // a + 2 b of two doubles, rounded once
    OpInfo{Op::weighted_sum,     "weighted_sum",     4, false},  // ((a + 2 b) + 2 c) + d of doubles, each sum rounded
    OpInfo{Op::store_sum,        "store_sum",        2, true},   // a + b rounded, then rounded to double
    OpInfo{Op::store_difference, "store_difference", 2, true},   // a - b rounded, then rounded to double
    OpInfo{Op::half_product,     "half_product",     2, false},  // a * (b / 2) of two doubles, rounded once
    OpInfo{Op::store_root,       "store_root",       1, true},   // sqrt of a double, rounded, then to double
};
// clang-format on

// Every operation has its row, in the order of the enum.
constexpr bool op_table_in_order() {
  for (std::size_t k = 0; k < op_table.size(); ++k) {
    if (op_table[k].op != static_cast<Op>(k)) return false;
  }
  return op_table.size() == static_cast<std::size_t>(Op::last) + 1;
}
static_assert(op_table_in_order());

constexpr const OpInfo& info(Op op) { return op_table[static_cast<std::size_t>(op)]; }

struct Case {
  Op op;
  bits80 a, b;                 // b unused for one-operand cases
  std::uint64_t c = 0, d = 0;  // the third and fourth doubles of weighted_sum
};

// What an operation gave: its value, or the fault it raised (then the value
// is not compared: the hardware, with its traps off, makes an inf or a NaN).
struct Outcome {
  bits80 value;
  std::optional<Fault> fault;
  bool operator==(const Outcome& other) const {
    return fault == other.fault && (fault.has_value() || value == other.value);
  }
};

// How much to make: the default test set, or the long sweep.
struct Level {
  bool wide_patterns;       // the run patterns too, in the crosses
  std::uint32_t randoms;    // random cases per operation
  std::uint32_t near_ties;  // near-halfway cases per operation
};
constexpr Level core_level{false, 400000, 60000};
constexpr Level sweep_level{true, 12000000, 2000000};

}  // namespace numeric::cases
