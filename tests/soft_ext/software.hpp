// A case through soft_ext, its fault recorded instead of ending the run.
#pragma once

#include <cstdint>
#include <cstring>

#include "case.hpp"
#include "numeric/soft_ext.hpp"
#include "operands.hpp"

namespace numeric::cases {

// Rebuilds the operands from the case's raw bits, makes the one soft:: call that c.op selects and
// packs its result back into bits. Extended results leave the switch in z for the shared return at
// the end, while double results fill out.value and return from inside their case. The Outcome has
// the same form as the one hardware gives, so the two can be compared.
inline Outcome software(const Case& c) {
  Outcome out;
  // A second fault in the same call would overwrite the first, as only the latest kind is kept.
  const auto trap = [&out](Fault kind) { out.fault = kind; };
  const soft_ext a = soft_ext::from_bits(c.a.sign_exp, c.a.sig);
  const soft_ext b = soft_ext::from_bits(c.b.sign_exp, c.b.sig);
  soft_ext z;
  switch (c.op) {
    case Op::add:
      z = soft::add(a, b, trap);
      break;
    case Op::sub:
      z = soft::sub(a, b, trap);
      break;
    case Op::mul:
      z = soft::mul(a, b, trap);
      break;
    case Op::div:
      z = soft::div(a, b, trap);
      break;
    case Op::sqrt:
      z = soft::sqrt(a, trap);
      break;
    case Op::from_double: {
      double x;
      // Copies the bit pattern and converts nothing: 0x3FF0000000000000 becomes 1.0, where a cast
      // would give about 4.6e18.
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::from_double(x, trap);
      break;
    }
    case Op::from_int64:
      // The cast makes the top bit a sign: all ones is -1 here but 2^64 - 1 under from_uint64.
      z = soft_ext(static_cast<std::int64_t>(c.a.sig));
      break;
    case Op::from_uint64:
      z = soft_ext(c.a.sig);
      break;
    case Op::to_double: {
      out.value = from_double_bits(soft::to_double(a, trap));
      return out;
    }
    case Op::store_sum:
    case Op::store_difference: {
      double d;
      if (c.op == Op::store_sum) {
        soft::store_sum(d, a, b, trap);
      } else {
        soft::store_difference(d, a, b, trap);
      }
      out.value = from_double_bits(d);
      return out;
    }
    case Op::root: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::root(x, trap);
      break;
    }
    case Op::store_root: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      double d;
      soft::store_root(d, x, trap);
      out.value = from_double_bits(d);
      return out;
    }
    case Op::product: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = soft::product(x, y, trap);
      break;
    }
    case Op::half_product: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = soft::half_product(x, y, trap);
      break;
    }
    case Op::cubed: {
      double x;
      std::memcpy(&x, &c.a.sig, 8);
      z = soft::cubed(x, trap);
      break;
    }
    case Op::sum:
    case Op::sum_twice: {
      double x, y;
      std::memcpy(&x, &c.a.sig, 8);
      std::memcpy(&y, &c.b.sig, 8);
      z = c.op == Op::sum ? soft::sum(x, y, trap) : soft::sum_twice(x, y, trap);
      break;
    }
    case Op::weighted_sum: {
      double w[4];
      std::memcpy(&w[0], &c.a.sig, 8);
      std::memcpy(&w[1], &c.b.sig, 8);
      std::memcpy(&w[2], &c.c, 8);
      std::memcpy(&w[3], &c.d, 8);
      // The order of the operands matters: hardware forms w[0] + 2 w[1] + 2 w[2] + w[3] from the
      // left, rounding after each addition.
      z = soft::weighted_sum(w[0], w[1], w[2], w[3], trap);
      break;
    }
  }
  out.value = {z.sign_exp(), z.sig()};
  return out;
}

}  // namespace numeric::cases
