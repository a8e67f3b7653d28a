// Text for the document: what XML accepts of it, and how wide it runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

// The length of the well-formed UTF-8 sequence that begins at text[k]
// (Unicode's table of well-formed byte sequences: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 where none does.
std::size_t utf8_sequence_at(std::string_view text, std::size_t k);

bool is_utf8(std::string_view text);

// `text` as a document may hold it: every byte that is no part of a
// well-formed UTF-8 sequence, and every control character (XML allows
// none but tab and line ends, and the pictures' lines have neither), as "?";
// so too U+FFFE and U+FFFF, which XML allows nowhere (one "?" each).
std::string readable(std::string_view text);

// The width of `text` in DejaVu Sans at `size` px [px], by an estimate of
// each glyph's advance that is generous for other faces; bold a tenth wider.
double text_width(std::string_view text, double size, bool bold);

// `text` broken at its spaces into lines of at most `width` px at `size` px
// [px], by text_width; a word wider than that has a line of its own.
std::vector<std::string> wrapped(std::string_view text, double width, double size);

}  // namespace svg
