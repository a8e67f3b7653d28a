/*
 * Writes the five points as an aligned table or as CSV rows. Both go through the same helpers for
 * the nearer body's name and its distance, so they differ only in layout and in how the distance
 * is spelled. An empty length unit means normalized units throughout and decides the wording, the
 * unit and the distance's format.
 */
#include "points/table.hpp"

#include "common/number_text.hpp"
#include "numeric/ext.hpp"
#include "systems/choice.hpp"

namespace points {

std::string shortest(double value) {
  char text[40];
  // The formatter returns the end of what it wrote, so the string is built from that range and
  // needs no terminating zero.
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

namespace {

std::string fixed(double value, int places) {
  char text[64];
  return std::string(text, common::format_fixed(text, text + sizeof text, value, places).ptr);
}

std::string padded(std::string text, std::size_t width) {
  // Text already as wide as the column is returned uncut and gets no space after it, so widths
  // must exceed the longest entry.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

bool normalized(const Bodies& bodies) { return bodies.length_unit.empty(); }

}  // namespace

double distance_in_length_unit(const Bodies& bodies, const equilibria::Point& point) {
  // Gamma is passed through untouched, with no multiplication or rounding.
  if (normalized(bodies)) return point.nearer_distance;
  return numeric::to_double(numeric::product(point.nearer_distance, bodies.distance));
}

std::string nearer_name(const Bodies& bodies, const equilibria::Point& point) {
  switch (point.nearer) {
    case equilibria::Body::primary:
      return bodies.primary;
    case equilibria::Body::secondary:
      return bodies.secondary;
    // Shares the default's return, so a value outside the enumeration also yields text.
    case equilibria::Body::both:
    default:
      return "both";
  }
}

std::string table_text(const Bodies& bodies, const std::array<equilibria::Point, 5>& all) {
  std::string text = "Equilibrium points: " + bodies.primary + " and " + bodies.secondary +
                     (bodies.name.empty() ? "" : " (" + bodies.name + ")") +
                     ", mu = " + shortest(bodies.mu) + "\n";
  text += "Rotating frame: " + bodies.primary + " at x = -mu, " + bodies.secondary +
          " at x = 1 - mu; 1 distance unit = " +
          (normalized(bodies) ? std::string("their distance")
                              : systems::grouped(bodies.distance) + " " + bodies.length_unit) +
          ".\n";
  text +=
      "C: the Jacobi constant of a body at rest there, x^2 + y^2 + 2 (1 - mu)/r1 + 2 mu/r2.\n\n";
  const std::string unit = normalized(bodies) ? "distance units" : bodies.length_unit;
  // Two spaces follow the longer name, with 8 as the least width: "Earth" and "Moon" give 8,
  // "primary" and "secondary" give 11.
  const std::size_t number = 23, body = std::max<std::size_t>(
                                     {8, bodies.primary.size() + 2, bodies.secondary.size() + 2});
  const std::string distance_title = "distance (" + unit + ")";
  text += padded("point", 7) + padded("x", number) + padded("y", number) + padded("C", number) +
          padded("nearer", body) + right_aligned(distance_title, 20) + "\n";
  for (const equilibria::Point& p : all) {
    const double d = distance_in_length_unit(bodies, p);
    // The width follows the title when that is longer than 20: "distance (distance units)" has 25
    // characters, so the numbers end under its last one, while "distance (km)" keeps 20.
    text += padded(p.name, 7) + padded(shortest(p.x), number) + padded(shortest(p.y), number) +
            padded(shortest(p.jacobi), number) + padded(nearer_name(bodies, p), body) +
            right_aligned(normalized(bodies) ? shortest(d) : fixed(d, 1),
                          std::max<std::size_t>(20, distance_title.size())) +
            "\n";
  }
  return text;
}

std::string csv_text(const Bodies& bodies, const std::array<equilibria::Point, 5>& all) {
  std::string text = "point,x,y,jacobi,nearer,distance,unit\n";
  const std::string unit = normalized(bodies) ? "normalized" : bodies.length_unit;
  for (const equilibria::Point& p : all) {
    // The fields must stay in the order of the header line above.
    text += std::string(p.name) + "," + shortest(p.x) + "," + shortest(p.y) + "," +
            shortest(p.jacobi) + "," + nearer_name(bodies, p) + "," +
            systems::plain(distance_in_length_unit(bodies, p)) + "," + unit + "\n";
  }
  return text;
}

}  // namespace points
