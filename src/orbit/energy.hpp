// The Jacobi constant over a run of either method, for the report's lines
// after its summary and the warning of a drift.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "dynamics/jacobi.hpp"
#include "numeric/ext.hpp"

namespace orbit {

// The Jacobi constant over the run: at the start, at the last step, and its
// largest drift from the start, |C - C0| rounded once from the extended
// difference; +infinity where either is not finite.
class Energy {
 public:
  explicit Energy(const matrix& X) : start_(run_jacobi(X)), last_(start_) {}
  void at(std::int64_t i, const matrix& X) {
    last_ = run_jacobi(X);
    const double drift = drift_of(last_);
    if (drift > largest_) {
      largest_ = drift;
      largest_at_ = i;
    }
  }
  double start() const { return start_; }
  double last() const { return last_; }
  double largest() const { return largest_; }
  std::int64_t largest_at() const { return largest_at_; }
  // The largest drift allowed: a thousandth of |C0|, at least 0.001.
  double tolerance() const {
    return std::isfinite(start_) ? std::fmax(1.0, std::fabs(start_)) * 1e-3 : 0;
  }

 private:
  double drift_of(double c) const {
    if (!std::isfinite(c) || !std::isfinite(start_)) return std::numeric_limits<double>::infinity();
    return std::fabs(numeric::to_double(numeric::sum<numeric::ext>(c, -start_)));
  }
  double start_;
  double last_;
  double largest_ = 0;
  std::int64_t largest_at_ = 0;
};

}  // namespace orbit
