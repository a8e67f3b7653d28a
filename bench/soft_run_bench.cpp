// The whole run with the software extended type next to the hardware one, in
// the same binary: a copy of fvect, rk and the perigee and return searches,
// written over the extended type T, instantiated for numeric::soft_ext and,
// where it is the x87 format, for long double. Before timing, each copy is
// checked against the program's own run: same final state, same searches, to
// the bit, so the copy times the same arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "numeric/ext.hpp"
#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

using numeric::store;
using numeric::to_double;

template <class T>
[[gnu::always_inline]] inline T root_t(double value) {
  return numeric::root_in<T>(value);
}
template <class T>
[[gnu::always_inline]] inline T sqr_t(double v) {
  return numeric::product_in<T>(v, v);
}
template <class T>
[[gnu::always_inline]] inline T cube_t(double v) {
  return numeric::cube_in<T>(v);
}

template <class T>
void fvect_t(const matrix& X, matrix& F) {
  const double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  if constexpr (std::is_same_v<T, long double>) {  // the program's x87 form
    const double r1 = to_double(root_t<T>(to_double(sqr_t<T>(to_double(T(x) + mu)) + sqr_t<T>(y))));
    const double r2 = to_double(root_t<T>(to_double(sqr_t<T>(to_double(T(x) - mustar)) + sqr_t<T>(y))));
    F.M[1] = 1.0;
    F.M[2] = vx;
    F.M[3] = vy;
    T a = T(vy) * 2 + x;
    a = a - ((T(x) + mu) * mustar) / cube_t<T>(r1);
    a = a - ((T(x) - mustar) * mu) / cube_t<T>(r2);
    store(F.M[4], a);
    a = T(vx) * -2 + y;
    a = a - (T(y) * mustar) / cube_t<T>(r1);
    a = a - (T(y) * mu) / cube_t<T>(r2);
    store(F.M[5], a);
  } else {  // the program's soft_ext form: the repeated values worked out once
    const T to_earth_x = numeric::sum_in<T>(x, mu), to_moon_x = numeric::sum_in<T>(x, -mustar);
    const T y_squared = sqr_t<T>(y);
    double r1_squared, r2_squared;
    numeric::store_sum(r1_squared, sqr_t<T>(to_double(to_earth_x)), y_squared);
    numeric::store_sum(r2_squared, sqr_t<T>(to_double(to_moon_x)), y_squared);
    const double r1 = numeric::rounded_root_in<T>(r1_squared),
                 r2 = numeric::rounded_root_in<T>(r2_squared);
    const T r1_cubed = cube_t<T>(r1), r2_cubed = cube_t<T>(r2);
    F.M[1] = 1.0;
    F.M[2] = vx;
    F.M[3] = vy;
    T a = numeric::sum_twice_in<T>(x, vy);
    a = a - (to_earth_x * mustar) / r1_cubed;
    numeric::store_difference(F.M[4], a, (to_moon_x * mu) / r2_cubed);
    a = numeric::sum_twice_in<T>(y, -vx);
    a = a - numeric::product_in<T>(y, mustar) / r1_cubed;
    numeric::store_difference(F.M[5], a, numeric::product_in<T>(y, mu) / r2_cubed);
  }
}

// One step of rk(5, X, h, 1) in the program's two forms: for soft_ext h/6
// once per step and the idle trial times left out, for the x87 everything
// at each use.
template <class T>
void rk_t(matrix& X, double h) {
  constexpr bool soft = !std::is_same_v<T, long double>;
  const auto first = [&](const matrix& k) {
    return soft && std::fabs(k.M[1]) <= 0x1p10 && std::fabs(h) <= 0x1p1000 && std::fabs(X.M[1]) <= 0x1p1000 ? 2 : 1;
  };
  matrix f1, f2, f3, f4, y;
  fvect_t<T>(X, f1);
  for (int i = first(f1); i <= 5; ++i) {
    numeric::store_sum(y.M[i], numeric::half_product_in<T>(f1.M[i], h), X.M[i]);
  }
  fvect_t<T>(y, f2);
  for (int i = first(f2); i <= 5; ++i) {
    numeric::store_sum(y.M[i], numeric::half_product_in<T>(f2.M[i], h), X.M[i]);
  }
  fvect_t<T>(y, f3);
  for (int i = first(f3); i <= 5; ++i)
    numeric::store_sum(y.M[i], numeric::product_in<T>(f3.M[i], h), X.M[i]);
  fvect_t<T>(y, f4);
  const T sixth_h_once = soft ? T(h) / 6 : T(0);
  int first_slot = 1;
  if (soft && f1.M[1] == 1.0 && f2.M[1] == 1.0 && f3.M[1] == 1.0 && f4.M[1] == 1.0) {
    numeric::store_sum(X.M[1], T(6) * sixth_h_once, X.M[1]);
    first_slot = 2;
  }
  for (int i = first_slot; i <= 5; ++i) {
    numeric::store_sum(X.M[i],
                       numeric::weighted_sum_in<T>(f1.M[i], f2.M[i], f3.M[i], f4.M[i]) *
                           (soft ? sixth_h_once : T(h) / 6),
                       X.M[i]);
  }
}

template <class T>
void update_searches_t(selvorin::Searches& s, std::int16_t i, const matrix& X) {
  const double x = X.M[2], y = X.M[3];
  const double currentmag = numeric::rounded_root_in<T>(
      to_double(sqr_t<T>(to_double(numeric::sum_in<T>(x, mu))) + sqr_t<T>(y)));
  if (currentmag < s.minmag) {
    s.minmag = currentmag;
    s.mintime = i;
  }
  if (i <= selvorin::return_after) return;
  const double currentclos = numeric::rounded_root_in<T>(
      to_double(sqr_t<T>(to_double(numeric::sum_in<T>(x, -selvorin::start_x))) +
                sqr_t<T>(to_double(T(y) - selvorin::start_y))));
  if (currentclos < s.closmag) {
    s.closmag = currentclos;
    s.minclos = i;
  }
}

struct Outcome {
  matrix X;
  selvorin::Searches searches;
};

template <class Step, class Search>
Outcome whole_run(Step step, Search search) {
  Outcome o{};
  selvorin::set_initial_state(o.X);
  for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
    step(o.X);
    search(o.searches, i, o.X);
  }
  return o;
}

bool same(const Outcome& a, const Outcome& b) {
  return std::memcmp(a.X.M + 1, b.X.M + 1, 5 * sizeof(double)) == 0 && a.searches.minmag == b.searches.minmag &&
         a.searches.mintime == b.searches.mintime && a.searches.closmag == b.searches.closmag &&
         a.searches.minclos == b.searches.minclos;
}

template <class T>
void BM_WholeRunOver(benchmark::State& state) {
  selvorin::set_mass_fractions();
  const auto copy_step = [](matrix& X) { rk_t<T>(X, selvorin::step_size); };
  const auto program_step = [](matrix& X) { rk(selvorin::state_slots, X, selvorin::step_size, 1); };
  if (!same(whole_run(copy_step, update_searches_t<T>), whole_run(program_step, selvorin::update_searches))) {
    state.SkipWithError("the copy of the run does not reproduce the program's run");
    return;
  }
  for (auto _ : state) {
    Outcome o = whole_run(copy_step, update_searches_t<T>);
    benchmark::DoNotOptimize(o);
  }
  state.SetItemsProcessed(state.iterations() * selvorin::steps);
}

BENCHMARK_TEMPLATE(BM_WholeRunOver, numeric::soft_ext)->Unit(benchmark::kMicrosecond);
#if defined(__x86_64__) || defined(__i386__)
BENCHMARK_TEMPLATE(BM_WholeRunOver, long double)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
