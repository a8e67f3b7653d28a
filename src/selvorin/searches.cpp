#include "selvorin/searches.hpp"

using numeric::ext;
using numeric::to_double;

namespace selvorin {

double earth_distance(double x, double y) {
  // sqrt((x + mu)^2 + y^2)
  return numeric::rounded_root(to_double(sqr(to_double(numeric::sum(x, mu))) + sqr(y)));
}

double start_distance(double x, double y) {
  // sqrt((x - 1.2)^2 + (y - 0)^2)
  return numeric::rounded_root(
      to_double(sqr(to_double(numeric::sum(x, -start_x))) + sqr(to_double(ext(y) - start_y))));
}

void update_searches(Searches& searches, std::int16_t i, const matrix& X) {
  const double x = X.M[2];
  const double y = X.M[3];
  const double currentmag = earth_distance(x, y);
  if (currentmag < searches.minmag) {
    searches.minmag = currentmag;
    searches.mintime = i;
  }
  if (i <= return_after) return;
  const double currentclos = start_distance(x, y);
  if (currentclos < searches.closmag) {
    searches.closmag = currentclos;
    searches.minclos = i;
  }
}

}  // namespace selvorin
