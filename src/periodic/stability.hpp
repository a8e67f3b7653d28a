// The monodromy matrix of a periodic orbit (its transition matrix over the
// whole period), the four eigenvalues and the stability index.
//
// The monodromy M is symplectic: its eigenvalues come in pairs (lambda,
// 1/lambda), one pair (1, 1) for the orbit's own direction and its family.
// With s = lambda + 1/lambda for each pair, the characteristic polynomial
// det(M - lambda I) = lambda^4 - a lambda^3 + b lambda^2 - a lambda + 1 is
// (lambda^2 - s1 lambda + 1)(lambda^2 - s2 lambda + 1): s1 + s2 = a = tr M
// and s1 s2 = b - 2 (b the sum of M's principal 2 x 2 minors). So
// s = (a +- sqrt(a^2 - 4 (b - 2))) / 2 and lambda = (s +- sqrt(s^2 - 4)) / 2,
// with square roots alone. The pair whose s is nearer 2 is the trivial one,
// printed as a check beside the other.
#pragma once

#include <optional>

#include "periodic/corrector.hpp"

namespace periodic {

// A complex number, for eigenvalues on the unit circle.
struct Complex {
  double re;
  double im;
};

struct Stability {
  dynamics::State<16> monodromy;  // M[i][j] at 4 i + j
  Complex lambda[4];              // the far pair (lambda_max, 1/lambda_max), then the trivial pair
  double modulus[4];              // |lambda| of each
  double s_far;                   // lambda + 1/lambda of the far pair
  double s_trivial;               // of the trivial pair (2 for an exact orbit)
  double lambda_max;              // |lambda_max| >= 1
  double nu;                      // (|lambda_max| + 1/|lambda_max|) / 2
  bool stable;                    // nu <= 1: the far pair on the unit circle
};

// The monodromy of the corrected orbit, integrated to its 2k-th crossing
// (the whole period), and its eigenvalues; nothing where that crossing is not
// reached (trouble says why).
std::optional<Stability> judge(const Corrected& orbit, const Settings& settings, Trouble& trouble);

// The eigenvalues of a monodromy matrix, by the formulas above.
Stability eigenvalues(const dynamics::State<16>& monodromy);

}  // namespace periodic
