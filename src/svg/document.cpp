/*
 * Writes the opening of an SVG picture through the caller's Writer and returns with the svg
 * element still open, so the caller adds the shapes and then ends it. The shared style rules are
 * only returned as text; they reach the document when the caller passes them in as the head's
 * style.
 */
#include "svg/document.hpp"

#include "svg/number.hpp"
#include "svg/shapes.hpp"

namespace svg {

std::string font_size(double px) { return "font-size:" + num(px) + "px;"; }

std::string common_style(double title_size, double subtitle_size) {
  return "\n"
         "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;fill:#222222;}\n"
         ".title{" +
         font_size(title_size) +
         "font-weight:bold;}\n"
         ".subtitle{" +
         font_size(subtitle_size) + "fill:#555555;}\n";
}

void start_document(Writer& w, const Head& head) {
  w.declaration();
  // The viewBox is the picture's size: one unit a pixel.
  w.start("svg", joined({{"xmlns", "http://www.w3.org/2000/svg"},
                         {"width", head.width},
                         {"height", head.height},
                         {"viewBox", "0 0 " + num(head.width) + " " + num(head.height)}},
                        head.more));
  w.element("title", {}, head.title);
  w.element("style", {}, head.style);
  // SVG paints in document order, so the ground must precede the picture's own elements or it
  // would cover them.
  w.element("rect", {{"x", "0"},
                     {"y", "0"},
                     {"width", head.width},
                     {"height", head.height},
                     {"fill", "#ffffff"}});
}

}  // namespace svg
