// The format a name asks for, the words of --format, and what the renderer
// says when it cannot render.
#include <string>

#include <gtest/gtest.h>

#include "render/render.hpp"

namespace {

using render::Format;

// Only the tail counts, dot included: "png" is shorter than ".png" and so is SVG, and
// "orbit.png.bak" does not end in it.
TEST(Render, TheNameSaysTheFormat) {
  struct Case {
    const char* name;
    Format format;
  };
  const Case cases[] = {
      {"orbit.png", Format::png}, {"orbit.PNG", Format::png},
      {"a/b.Pdf", Format::pdf},   {"orbit.pdf", Format::pdf},
      {"orbit.svg", Format::svg}, {"orbit", Format::svg},
      {"-", Format::svg},         {"png", Format::svg},
      {".png.svg", Format::svg},  {"orbit.png.bak", Format::svg},
      {"", Format::svg},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render::format_of_name(c.name), c.format) << c.name;
  }
}

// Directories are cut off at either kind of slash before the dot is sought, so "a.b/orbit" has no
// ending. The comparison ignores case but the result keeps the spelling, hence "GIF". "orbit."
// gives an empty ending, which reads as none.
TEST(Render, EndingsThatNameNoFormat) {
  struct Case {
    const char* name;
    const char* unknown;  // the ending refused; "" none
  };
  const Case cases[] = {
      {"orbit.gif", "gif"},
      {"orbit.GIF", "GIF"},
      {"a/b.c/orbit.txt", "txt"},
      {"a\\orbit.jpeg", "jpeg"},
      {"orbit.png.bak", "bak"},
      {"orbit.", ""},
      {"orbit.svg", ""},
      {"orbit.PNG", ""},
      {"a/b.Pdf", ""},
      {"orbit", ""},
      {"a.b/orbit", ""},
      {".hidden", ""},
      {"-", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(render::unknown_ending(c.name), c.unknown) << c.name;
}

TEST(Render, FormatWords) {
  EXPECT_EQ(render::parse_format("svg"), Format::svg);
  EXPECT_EQ(render::parse_format("png"), Format::png);
  EXPECT_EQ(render::parse_format("pdf"), Format::pdf);
  // Near misses: --format's words are matched exactly, without folding case or trimming spaces.
  for (const char* word : {"PNG", "jpeg", "", " png", "pdf "}) {
    EXPECT_FALSE(render::parse_format(word).has_value()) << '"' << word << '"';
  }
}

TEST(Render, SvgIsTheDrawingItself) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'/>";
  // SVG returns before the renderer is reached, so this holds in builds with and without librsvg.
  const render::Rendered out = render::render(svg, Format::svg);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.bytes, svg);
}

// What cannot be rendered gives a reason and no bytes: without the library,
// the package to install; with it, the parser's complaint.
TEST(Render, AFailureSaysWhy) {
  for (const Format format : {Format::png, Format::pdf}) {
    const render::Rendered out = render::render("<svg not closed", format);
    EXPECT_TRUE(out.bytes.empty());
    if (render::available()) {
      // rfind from position 0 tests for a prefix; the parser's own words after it are left open.
      EXPECT_EQ(out.error.rfind("cannot read the picture to render it: ", 0), 0U) << out.error;
    } else {
      EXPECT_EQ(out.error, render::unavailable_reason());
      EXPECT_NE(out.error.find("librsvg2-dev"), std::string::npos);
    }
  }
}

TEST(Render, APictureIsRenderedAtTwiceItsSize) {
  if (!render::available()) GTEST_SKIP() << "built without librsvg";
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='300'>"
      "<rect width='600' height='300' fill='#000'/></svg>";
  const render::Rendered png = render::render(svg, Format::png);
  ASSERT_EQ(png.error, "");
  // word(20) reads bytes 20 to 23, so 24 bytes must be there; ASSERT ends the test before a read
  // past the end.
  ASSERT_GE(png.bytes.size(), 24U);
  EXPECT_EQ(png.bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The IHDR chunk's width and height, big-endian at bytes 16 and 20.
  const auto word = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed. 1200
      // is 00 00 04 B0, and a negative B0 would set all the higher bits.
      value = value << 8 | static_cast<unsigned char>(png.bytes[at + k]);
    }
    return value;
  };
  // 600 x 300 SVG pixels at two PNG pixels each way.
  EXPECT_EQ(word(16), 1200U);
  EXPECT_EQ(word(20), 600U);
  const render::Rendered pdf = render::render(svg, Format::pdf);
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.bytes.substr(0, 5), "%PDF-");
  // 600 x 300 pixels are 450 x 225 points.
  EXPECT_NE(pdf.bytes.find("/MediaBox [ 0 0 450 225 ]"), std::string::npos);
}

}  // namespace
