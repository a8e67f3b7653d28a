// The document's head: the size stated in one form in each place, the
// picture's own attributes after it, the title escaped.
#include <string>

#include <gtest/gtest.h>

#include "svg/document.hpp"

namespace {

TEST(Document, HeadStatesTheSizeOnceInEachPlaceAndLeavesSvgOpen) {
  svg::Writer w;
  svg::start_document(w, {800.125, 61, "a < b", ".x{fill:#123456;}\n", {{"data-k", 3}}});
  w.element("circle", {{"r", 1.0}});
  w.end("svg");
  EXPECT_EQ(w.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800.12\" height=\"61.00\" "
            "viewBox=\"0 0 800.12 61.00\" data-k=\"3\">\n"
            "<title>a &lt; b</title>\n"
            "<style>.x{fill:#123456;}\n</style>\n"
            "<rect x=\"0\" y=\"0\" width=\"800.12\" height=\"61.00\" fill=\"#ffffff\"/>\n"
            "<circle r=\"1.00\"/>\n"
            "</svg>\n");
}

}  // namespace
