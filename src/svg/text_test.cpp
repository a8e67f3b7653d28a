// What XML may hold of a text, its width, and its lines at a width.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svg/text.hpp"

namespace {

// The definition read backwards: decode the bits of a sequence of the
// length its lead byte announces and ask whether the code point is one
// that needs exactly that many bytes and is a scalar value.
bool well_formed_by_decoding(const std::string& bytes) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (b(0) < 0x80) return bytes.size() == 1;
  if ((b(0) & 0xE0) == 0xC0)
    length = 2, cp = b(0) & 0x1F;
  else if ((b(0) & 0xF0) == 0xE0)
    length = 3, cp = b(0) & 0x0F;
  else if ((b(0) & 0xF8) == 0xF0)
    length = 4, cp = b(0) & 0x07;
  else
    return false;
  if (bytes.size() != length) return false;
  for (std::size_t k = 1; k < length; ++k) {
    if ((b(k) & 0xC0) != 0x80) return false;
    cp = cp << 6 | (b(k) & 0x3F);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= least[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

TEST(Utf8, AgreesWithDecodingOnEverySequenceOfUpToThreeBytes) {
  for (unsigned a = 0; a < 0x100; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(svg::is_utf8(one), well_formed_by_decoding(one)) << std::hex << a;
    for (unsigned b = 0; b < 0x100; ++b) {
      const std::string two = one + static_cast<char>(b);
      // Two bytes may also be two sequences of one.
      const bool two_good = well_formed_by_decoding(two) || (a < 0x80 && b < 0x80);
      ASSERT_EQ(svg::is_utf8(two), two_good) << std::hex << a << " " << b;
      if (a < 0xE0 || a > 0xEF) continue;  // the three-byte leads, whole
      for (unsigned c = 0; c < 0x100; ++c) {
        const std::string three = two + static_cast<char>(c);
        if (b < 0x80 || c < 0x80) continue;  // not one sequence; the cases above
        ASSERT_EQ(svg::is_utf8(three), well_formed_by_decoding(three))
            << std::hex << a << " " << b << " " << c;
      }
    }
  }
}

TEST(Utf8, AgreesWithDecodingOnFourByteSequences) {
  for (unsigned a = 0xF0; a < 0x100; ++a) {
    for (unsigned b = 0x80; b < 0xC0; ++b) {
      for (const unsigned c : {0x80u, 0xBFu}) {
        for (const unsigned d : {0x80u, 0xBFu, 0x7Fu, 0xC0u}) {
          const std::string four{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                 static_cast<char>(d)};
          ASSERT_EQ(svg::is_utf8(four), well_formed_by_decoding(four))
              << std::hex << a << " " << b << " " << c << " " << d;
        }
      }
    }
  }
}

TEST(Utf8, ReadableKeepsEveryWellFormedSequenceAndMarksEachOtherByte) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"orbit.txt", "orbit.txt"},
      {"r\xC3\xA9port \xE2\x80\x93 \xF0\x9F\x9A\x80",
       "r\xC3\xA9port \xE2\x80\x93 \xF0\x9F\x9A\x80"},
      {"r\xE9port", "r?port"},                    // Latin-1
      {"orbit\xED\xA0\x80.txt", "orbit???.txt"},  // a surrogate
      {"a\xE0\x80\x80"
       "b",
       "a???b"},  // overlong
      {"a\xC0\xAF"
       "b",
       "a??b"},  // overlong '/'
      {"a\xF4\x90\x80\x80"
       "b",
       "a????b"},                                     // above U+10FFFF
      {"a\xE2\x82", "a??"},                           // cut short at the end
      {"\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9?\xC3\xA9"},  // the good ones about it stay
      {"tab\there\x7F", "tab?here?"},                 // control characters
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a?b?"},                                                  // U+FFFE, U+FFFF: not XML
      {"\xEF\xBF\xBD\xEF\xB7\x90", "\xEF\xBF\xBD\xEF\xB7\x90"},  // U+FFFD, U+FDD0: kept
  };
  for (const Case& c : cases) EXPECT_EQ(svg::readable(c.text), c.shown) << c.text;
}

TEST(TextWidth, EachGlyphOnceWhateverItsBytes) {
  // A sequence of several bytes is one glyph, as wide as a digit.
  EXPECT_DOUBLE_EQ(svg::text_width("\xE2\x88\x92", 10, false), svg::text_width("0", 10, false));
  // Widths add up, scale with the size, and bold is a tenth wider.
  EXPECT_DOUBLE_EQ(svg::text_width("Moon 1.5", 14, false),
                   svg::text_width("Moon", 14, false) + svg::text_width(" 1.5", 14, false));
  EXPECT_DOUBLE_EQ(svg::text_width("Earth", 30, false), 2 * svg::text_width("Earth", 15, false));
  EXPECT_DOUBLE_EQ(svg::text_width("Earth", 15, true), 1.1 * svg::text_width("Earth", 15, false));
  EXPECT_EQ(svg::text_width("", 15, true), 0);
  // Narrow letters are narrower than wide ones.
  EXPECT_LT(svg::text_width("iiii", 15, false), svg::text_width("MMMM", 15, false));
}

TEST(Wrapped, FillsEachLineUpToTheWidthAndBreaksOnlyAtSpaces) {
  constexpr double size = 12;
  const double two_words = svg::text_width("aa bb", size, false);
  struct Case {
    const char* text;
    double width;  // [px]
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aa bb cc", two_words, {"aa bb", "cc"}},  // a line exactly as wide fits
      {"aa bb cc", two_words - 0.01, {"aa", "bb", "cc"}},
      {"aa bb cc", 1e9, {"aa bb cc"}},
      {"wide aa", 1, {"wide", "aa"}},  // a wider word keeps a line of its own
      {"", two_words, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svg::wrapped(c.text, c.width, size), c.lines) << c.text << " in " << c.width;
  }
}

}  // namespace
