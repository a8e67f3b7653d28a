// The two elements both pictures write the most, in one form: a line and a
// line of text at a point.
#pragma once

#include <string_view>

#include "svg/writer.hpp"

namespace svg {

// <line x1 y1 x2 y2 stroke [more]/>
void line(Writer& w, double x1, double y1, double x2, double y2, std::string_view colour,
          const Attributes& more = {});

// <text x y class [more]>content</text>
void text(Writer& w, double x, double y, std::string_view cls, std::string_view content,
          const Attributes& more = {});

// `first` followed by `more`.
Attributes joined(Attributes first, const Attributes& more);

}  // namespace svg
