// The equilibrium points against an independent computation in mpmath
// (testdata/equilibria/points.csv, made by tools/reference/equilibria.py:
// the force equation solved at 800 bits, not the quintics), against the
// published values, and the same bits from the x87 and soft_ext.
#include "equilibria/equilibria.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/bit_cast.hpp"
#include "numeric/fault.hpp"

namespace {

using equilibria::Collinear;

class ArmedTraps : public testing::Environment {
 public:
  // The x87's precision control and traps as the programs set them.
  void SetUp() override { numeric::arm_fault_traps(); }
};
const testing::Environment* const armed = testing::AddGlobalTestEnvironment(new ArmedTraps);

// How many doubles lie from a to b (0: the same double; +0 and -0 are one).
std::int64_t ulps_apart(double a, double b) {
  const auto ordered = [](double v) {
    const auto bits = numeric::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

struct Exact {
  double mu;
  double x[5], y[5];  // L1 ... L5
  double c[5];        // their Jacobi constants
  double gamma[3];    // L1 ... L3 from the nearer body
};

std::vector<Exact> exact_points() {
  std::ifstream file(SELVORIN_TESTDATA "/equilibria/points.csv");
  std::vector<Exact> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'm') continue;  // comment, names
    std::vector<double> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) f.push_back(std::strtod(field.c_str(), nullptr));
    if (f.size() != 13) continue;
    rows.push_back({f[0],
                    {f[1], f[2], f[3], f[4], f[4]},
                    {0, 0, 0, f[5], -f[5]},
                    {f[6], f[7], f[8], f[9], f[9]},
                    {f[10], f[11], f[12]}});
  }
  return rows;
}

TEST(Equilibria, AgreeWithTheExactComputation) {
  const std::vector<Exact> rows = exact_points();
  ASSERT_GE(rows.size(), 20U) << "testdata/equilibria/points.csv missing or short";
  std::int64_t worst_x = 0, worst_c = 0, worst_gamma = 0;
  for (const Exact& row : rows) {
    const auto points = equilibria::points(row.mu);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(std::string(points[k].name) + " mu=" + std::to_string(row.mu));
      EXPECT_LE(ulps_apart(points[k].x, row.x[k]), 1) << points[k].x << " vs " << row.x[k];
      EXPECT_EQ(points[k].y, row.y[k]);
      EXPECT_LE(ulps_apart(points[k].jacobi, row.c[k]), 1)
          << points[k].jacobi << " vs " << row.c[k];
      worst_x = std::max(worst_x, ulps_apart(points[k].x, row.x[k]));
      worst_c = std::max(worst_c, ulps_apart(points[k].jacobi, row.c[k]));
      if (k < 3) {
        EXPECT_LE(ulps_apart(points[k].nearer_distance, row.gamma[k]), 1);
        worst_gamma = std::max(worst_gamma, ulps_apart(points[k].nearer_distance, row.gamma[k]));
      }
    }
  }
  std::printf("largest distance from the exact values: x %lld, C %lld, gamma %lld ulps\n",
              static_cast<long long>(worst_x), static_cast<long long>(worst_c),
              static_cast<long long>(worst_gamma));
}

// The JPL catalogue's Earth-Moon mass fraction, as poliastro's tests quote
// its points (16 digits, each within an ulp of the exact value).
TEST(Equilibria, PublishedEarthMoonValues) {
  const auto points = equilibria::points(0.01215058560962404);
  const double published[5][2] = {{0.8369151257723572, 0},
                                  {1.155682165444884, 0},
                                  {-1.005062645810278, 0},
                                  {0.4878494143903759, 0.8660254037844386},
                                  {0.4878494143903759, -0.8660254037844386}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(points[k].name);
    EXPECT_LE(ulps_apart(points[k].x, published[k][0]), 1);
    EXPECT_EQ(points[k].y, published[k][1]);
  }
}

TEST(Equilibria, NamesOrderAndNearerBody) {
  const auto points = equilibria::points(0.01212856276531231);
  const char* names[] = {"L1", "L2", "L3", "L4", "L5"};
  const equilibria::Body nearer[] = {equilibria::Body::secondary, equilibria::Body::secondary,
                                     equilibria::Body::primary, equilibria::Body::both,
                                     equilibria::Body::both};
  for (int k = 0; k < 5; ++k) {
    EXPECT_STREQ(points[k].name, names[k]);
    EXPECT_EQ(points[k].nearer, nearer[k]);
  }
  // The regions open at L1, then L2, then L3, then L4 and L5.
  EXPECT_GT(points[0].jacobi, points[1].jacobi);
  EXPECT_GT(points[1].jacobi, points[2].jacobi);
  EXPECT_GT(points[2].jacobi, points[3].jacobi);
  EXPECT_EQ(points[3].jacobi, points[4].jacobi);
  EXPECT_EQ(points[3].nearer_distance, 1.0);
}

// Newton's method converges in a few iterations from its start, far from
// the limit, for every mass fraction of the table.
TEST(Equilibria, NewtonConvergesQuickly) {
  for (const Exact& row : exact_points()) {
    for (Collinear which : {Collinear::l1, Collinear::l2, Collinear::l3}) {
      const equilibria::Root root = equilibria::collinear_root(which, row.mu);
      EXPECT_LE(root.iterations, 12) << "mu=" << row.mu << " point " << static_cast<int>(which);
    }
  }
}

// With mu = 0 the smaller body has no pull: 2 Omega = x^2 + y^2 + 2/r1,
// worked out here in exact terms where r1 is whole.
TEST(TwoOmega, CasesWorkedOutByHand) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double mu, x, y, expected;
  } cases[] = {
      {0, 1, 0, 3},                         // 1 + 2/1
      {0, 3, 4, 25 + 2.0 / 5},              // r1 = 5
      {0, -2, 0, 4 + 1},                    // r1 = 2
      {0.5, 0, 0, 2 + 2},                   // midway: 2 (1/2)/(1/2) twice
      {0.25, -0.25, 0, infinity},           // at the larger body
      {0.25, 0.75, 0, infinity},            // at the smaller
      {0.25, 1.75, 0, 1.75 * 1.75 + 1.25},  // 3.0625 + 2 (3/4)/2 + 2 (1/4)/1
      {0, 1e300, 1e300, infinity},          // beyond a double
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equilibria::two_omega(c.mu, c.x, c.y), c.expected)
        << "mu=" << c.mu << " x=" << c.x << " y=" << c.y;
  }
}

// The Jacobi constant of a moving body against mpmath at 300 bits, rounded
// to the nearest double:
//   C = x^2 + y^2 + 2 (1 - mu)/r1 + 2 mu/r2 - (vx^2 + vy^2)
TEST(JacobiConstant, AgreesWithTheExactComputation) {
  const struct {
    double mu, x, y, vx, vy, exact;
  } cases[] = {
      {0.01212856276531231, 1.2, 0, 0, -1.04935751, 2.083177860745959},  // the built-in start
      {0.012277471, 0.994, 0, 0, -2.00158510637908252240537862224,
       2.8564125202098616},  // Arenstorf's
      {0.01212856276531231, 0.5, 0.3, 0.1, -0.2, 3.661164311980251},
  };
  for (const auto& c : cases) {
    EXPECT_LE(ulps_apart(equilibria::jacobi_constant(c.mu, c.x, c.y, c.vx, c.vy), c.exact), 1)
        << c.x << " " << c.vy;
  }
  EXPECT_THROW(equilibria::jacobi_constant(0.01, 1, 0, std::nan(""), 0), std::domain_error);
  // Speeds whose squares are beyond a double: -infinity, not a fault.
  EXPECT_EQ(equilibria::jacobi_constant(0.01, 1, 0, 1e300, 0),
            -std::numeric_limits<double>::infinity());
}

TEST(Equilibria, RefusesMassFractionsOutsideTheRange) {
  for (double mu : {-1e-300, 0.5000000000000001, 1.0, std::nan("")}) {
    EXPECT_THROW(equilibria::points(mu), std::domain_error) << mu;
    EXPECT_THROW(equilibria::two_omega(mu, 0, 0), std::domain_error) << mu;
  }
}

#if SELVORIN_HAVE_X87
// The x87 and soft_ext give the same bits, points and the function alike.
TEST(Equilibria, SameBitsOnTheX87AndInSoftware) {
  for (const Exact& row : exact_points()) {
    const auto hardware = equilibria::points<long double>(row.mu);
    const auto software = equilibria::points<numeric::soft_ext>(row.mu);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(ulps_apart(hardware[k].x, software[k].x), 0) << row.mu;
      EXPECT_EQ(ulps_apart(hardware[k].jacobi, software[k].jacobi), 0) << row.mu;
      EXPECT_EQ(ulps_apart(hardware[k].nearer_distance, software[k].nearer_distance), 0);
    }
    for (int i = -12; i <= 12; ++i) {
      for (int j = -12; j <= 12; ++j) {
        const double x = 0.1 * i + 0.013, y = 0.1 * j;
        EXPECT_EQ(ulps_apart(equilibria::two_omega<long double>(row.mu, x, y),
                             equilibria::two_omega<numeric::soft_ext>(row.mu, x, y)),
                  0)
            << row.mu << " " << x << " " << y;
      }
    }
  }
}
#endif

}  // namespace
