/*
 * Puts a shape's fixed attributes ahead of the caller's extras and hands both to the Writer as one
 * element.
 */
#include "svg/shapes.hpp"

namespace svg {

// Names are not compared, so more must not repeat one from first: XML forbids duplicate
// attributes.
Attributes joined(Attributes first, const Attributes& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

void line(Writer& w, double x1, double y1, double x2, double y2, std::string_view colour,
          const Attributes& more) {
  w.element("line",
            joined({{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"stroke", colour}}, more));
}

void text(Writer& w, double x, double y, std::string_view cls, std::string_view content,
          const Attributes& more) {
  w.element("text", joined({{"x", x}, {"y", y}, {"class", cls}}, more), content);
}

}  // namespace svg
