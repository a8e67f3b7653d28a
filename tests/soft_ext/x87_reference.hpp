// The reference: a case evaluated by the x87 with its traps off, the faults
// read back from its flags. Only meaningful where long double is the x87
// format.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "case.hpp"
#include "operands.hpp"

namespace numeric::cases {

inline Outcome hardware(const Case& c) {
  const auto load = [](bits80 b) {
    long double x = 0;  // the pad bytes beyond the 10 of the format stay 0
    std::memcpy(&x, &b.sig, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &b.sign_exp, 2);
    return x;
  };
  const auto store = [](long double x) {
    bits80 b;
    std::memcpy(&b.sig, &x, 8);
    std::memcpy(&b.sign_exp, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return b;
  };
  // volatile keeps each operation between the clearing and the reading of
  // the flags, and keeps the compiler from working it out beforehand.
  volatile long double a = load(c.a), b = load(c.b);
  volatile std::uint64_t raw = c.a.sig;
  volatile long double z = 0;
  volatile double d = 0;
  double pairA = 0, pairB = 0;  // the double operands: of the roots, products and sums
  std::memcpy(&pairA, &c.a.sig, 8);
  std::memcpy(&pairB, &c.b.sig, 8);
  volatile double dx = pairA, dy = pairB;
  std::feclearexcept(FE_ALL_EXCEPT);
  switch (c.op) {
    case Op::add:
      z = a + b;
      break;
    case Op::sub:
      z = a - b;
      break;
    case Op::mul:
      z = a * b;
      break;
    case Op::div:
      z = a / b;
      break;
    case Op::sqrt:
      z = std::sqrt(a);
      break;
    case Op::from_double: {
      double x;
      const std::uint64_t r = raw;
      std::memcpy(&x, &r, 8);
      volatile double vx = x;
      z = vx;
      break;
    }
    case Op::from_int64:
      z = static_cast<std::int64_t>(raw);
      break;
    case Op::from_uint64:
      z = raw;
      break;
    case Op::to_double:
      d = static_cast<double>(a);
      break;
    case Op::store_sum:
      z = a + b;
      d = static_cast<double>(z);
      break;
    case Op::store_difference:
      z = a - b;
      d = static_cast<double>(z);
      break;
    case Op::root:
    case Op::store_root:
      z = std::sqrt(static_cast<long double>(dx));
      if (c.op == Op::store_root) d = z;
      break;
    case Op::product:
      z = static_cast<long double>(dx) * dy;
      break;
    case Op::half_product: {
      const volatile long double half = 0.5L * dy;
      z = static_cast<long double>(dx) * half;
      break;
    }
    case Op::sum:
      z = static_cast<long double>(dx) + dy;
      break;
    case Op::sum_twice:
      z = static_cast<long double>(dx) + static_cast<long double>(dy) * 2;
      break;
    case Op::weighted_sum: {
      double third, fourth;
      std::memcpy(&third, &c.c, 8);
      std::memcpy(&fourth, &c.d, 8);
      const volatile double dc = third, dd = fourth;
      const volatile long double ab =
          static_cast<long double>(dx) + static_cast<long double>(dy) * 2;
      const volatile long double abc = ab + static_cast<long double>(dc) * 2;
      z = abc + dd;
      break;
    }
    case Op::cubed: {
      const volatile long double square = static_cast<long double>(dx) * dx;
      z = square * dx;
      break;
    }
  }
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  Outcome out;
  if (flags & FE_INVALID)
    out.fault = Fault::invalid;
  else if (flags & FE_DIVBYZERO)
    out.fault = Fault::divide_by_zero;
  else if (flags & FE_OVERFLOW)
    out.fault = Fault::overflow;
  if (info(c.op).gives_double) {
    out.value = from_double_bits(d);
  } else {
    out.value = store(z);
  }
  return out;
}

}  // namespace numeric::cases
