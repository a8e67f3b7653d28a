// The document writer: escaping, the form of elements, and misuse caught.
#include <string>

#include <gtest/gtest.h>

#include "svg/writer.hpp"

namespace {

// Each string goes through both paths, attribute value and element text, and must come out the
// same from either. The line end after </text> is there because no text element encloses this one.
TEST(Writer, EscapesEveryValueAndEveryText) {
  struct Case {
    const char* given;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a & b", "a &amp; b"},
      {"<script>", "&lt;script&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"it's", "it's"},  // values are in double quotes
      {"bell\a", "bell?"},
      {"two\nlines\r", "two\nlines?"},
      {"r\xE9port", "r?port"},  // not UTF-8
      {"\xE2\x88\x92"
       "1",
       "\xE2\x88\x92"
       "1"},
  };
  for (const Case& c : cases) {
    svg::Writer w;
    w.element("text", {{"id", c.given}}, c.given);
    EXPECT_EQ(w.str(), std::string("<text id=\"") + c.written + "\">" + c.written + "</text>\n");
  }
}

TEST(Writer, ElementsOnLinesOfTheirOwnAndTextOnOne) {
  svg::Writer w;
  w.declaration();
  // The height of -0.001 rounds to zero and must be written without a minus sign.
  w.start("svg", {{"width", 800.0}, {"height", -0.001}});
  w.element("line", {{"x1", 1.005}, {"data-day", 5}});
  w.start_text("text", {{"x", 84.0}});
  w.text("10");
  // The inline element must add no line end, while closing the outer text element must, since its
  // parent "svg" holds elements.
  w.element("tspan", {{"dy", "-5"}},
            "\xE2\x88\x92"
            "6");
  w.end("text");
  w.end("svg");
  EXPECT_EQ(w.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg width=\"800.00\" height=\"0.00\">\n"
            "<line x1=\"1.00\" data-day=\"5\"/>\n"  // 1.005 is a little below it
            "<text x=\"84.00\">10<tspan dy=\"-5\">\xE2\x88\x92"
            "6</tspan></text>\n"
            "</svg>\n");
}

TEST(Writer, AppendsAPartWrittenApart) {
  svg::Writer part;
  // The part brings its own line end, so `append` adds none and </g> still starts on a new line.
  part.element("rect", {{"x", 1.0}});
  svg::Writer w;
  w.start("g");
  w.append(part);
  w.end("g");
  EXPECT_EQ(w.str(), "<g>\n<rect x=\"1.00\"/>\n</g>\n");
}

TEST(Writer, CatchesMisuse) {
  using Misuse = void (*)(svg::Writer&);
  // The lambdas capture nothing and so convert to plain function pointers. Each must throw at its
  // last call at the latest, on a writer that starts out empty.
  const Misuse misuses[] = {
      [](svg::Writer& w) { w.end("g"); },  // nothing open
      [](svg::Writer& w) {
        w.start("g");
        // "text" is opened with `start` here, so it is allowed inside "g"; the fault is ending "g"
        // while "text" is the innermost element.
        w.start("text");
        w.end("g");
      },  // crossed
      [](svg::Writer& w) {
        w.start("g");
        (void)w.str();
      },  // left open
      [](svg::Writer& w) {
        w.start("g");
        w.text("loose");
      },  // text among elements
      [](svg::Writer& w) {
        w.start_text("text");
        w.start("g");
      },                                               // elements in text
      [](svg::Writer& w) { w.element("g x=\"1\""); },  // a name with more in it
      [](svg::Writer& w) {
        w.element("g", {{"on load", "x"}});
      },
      [](svg::Writer& w) {
        // An empty name must be caught before its first character is looked at.
        w.element("g", {{"", "x"}});
      },
      [](svg::Writer& w) { w.element("1g"); },
      [](svg::Writer& w) {
        w.element("g");
        w.declaration();
      },  // not first
      [](svg::Writer& w) {
        svg::Writer open;
        open.start("g");
        w.append(open);
      },
  };
  for (const Misuse misuse : misuses) {
    // A new writer for each misuse, since the elements one leaves open would make the next throw
    // for the wrong reason.
    svg::Writer w;
    EXPECT_THROW(misuse(w), svg::WriterError);
  }
}

}  // namespace
