#include "svg/text.hpp"

#include <algorithm>

namespace svg {

namespace {

bool in(unsigned char byte, unsigned lo, unsigned hi) { return byte >= lo && byte <= hi; }

// The advance of a glyph of DejaVu Sans [em], generous for other faces.
double advance(unsigned char c) {
  if (c >= '0' && c <= '9') return 0.64;
  switch (c) {
    case ' ':
    case '.':
    case ',':
    case ':':
    case ';':
    case '\'':
      return 0.32;
    case 'i':
    case 'j':
    case 'l':
    case 'I':
      return 0.3;
    case 'f':
    case 't':
    case 'r':
    case '(':
    case ')':
    case '-':
      return 0.42;
    case 'm':
    case 'w':
    case 'M':
    case 'W':
      return 0.98;
    default:
      break;
  }
  if (c >= 'A' && c <= 'Z') return 0.74;
  if (c >= 0x80) return 0.64;  // the lead byte of a sequence: a symbol or a letter
  return 0.63;
}

}  // namespace

std::size_t utf8_sequence_at(std::string_view text, std::size_t k) {
  const auto byte = [&](std::size_t j) { return static_cast<unsigned char>(text[k + j]); };
  const std::size_t left = text.size() - k;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead; the later ones are 80..BF.
  std::size_t length = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3, lo = 0xA0;  // below: overlong
  } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
    length = 3;
  } else if (lead == 0xED) {
    length = 3, hi = 0x9F;  // above: the surrogates D800..DFFF
  } else if (lead == 0xF0) {
    length = 4, lo = 0x90;  // below: overlong
  } else if (in(lead, 0xF1, 0xF3)) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4, hi = 0x8F;  // above: past U+10FFFF
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF
  }
  if (left < length || !in(byte(1), lo, hi)) return 0;
  for (std::size_t j = 2; j < length; ++j) {
    if (!in(byte(j), 0x80, 0xBF)) return 0;
  }
  return length;
}

bool is_utf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t length = utf8_sequence_at(text, k);
    if (length == 0) return false;
    k += length;
  }
  return true;
}

std::string readable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t length = utf8_sequence_at(text, k);
    const auto lead = static_cast<unsigned char>(text[k]);
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      out += '?';
      ++k;
      continue;
    }
    const std::string_view sequence = text.substr(k, length);
    k += length;
    // U+FFFE and U+FFFF are well-formed UTF-8 that XML allows nowhere.
    if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF") {
      out += '?';
      continue;
    }
    out.append(sequence);
  }
  return out;
}

double text_width(std::string_view text, double size, bool bold) {
  double em = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // inside a UTF-8 sequence
    em += advance(byte);
  }
  return em * size * (bold ? 1.1 : 1.0);
}

std::vector<std::string> wrapped(std::string_view text, double width, double size) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t to = std::min(text.find(' ', from), text.size());
    const std::string_view word = text.substr(from, to - from);
    std::string longer = line;
    if (!line.empty()) longer += ' ';
    longer += word;
    if (!line.empty() && text_width(longer, size, false) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    from = to + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace svg
