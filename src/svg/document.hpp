// The head both pictures begin with: the declaration, the <svg> element of
// the picture's size, its title, its style sheet and the white ground, and
// the style rules they share.
#pragma once

#include <string>
#include <string_view>

#include "svg/writer.hpp"

namespace svg {

// "font-size:Npx;" of a style rule.
std::string font_size(double px);

// The style sheet's first rules, the same in every picture: the text's face
// and colour, and the title and subtitle at their sizes [px]; begins with a
// line end, and each rule ends with one.
std::string common_style(double title_size, double subtitle_size);

// What a document's head says.
struct Head {
  double width = 0;   // [px]
  double height = 0;  // [px]
  std::string_view title;
  std::string_view style;  // the style sheet
  Attributes more = {};    // of the <svg> element, after its size
};

// Starts the document with `head`, leaving <svg> open for the picture.
void start_document(Writer& w, const Head& head);

}  // namespace svg
