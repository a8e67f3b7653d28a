/*
 * Builds the XML text in one growing string, `out_`, while the stack `open_` remembers which
 * elements are still open and whether each holds text. Starting an element pushes an entry and
 * `end` pops it, so a mismatched end or an unfinished document shows up as a WriterError. The
 * innermost entry also decides the layout: a line end follows a closed element except inside text,
 * where it would become part of the content. Names are checked and values escaped before they
 * reach `out_`.
 */
#include "svg/writer.hpp"

#include <algorithm>

#include "svg/number.hpp"
#include "svg/text.hpp"

namespace svg {

namespace {

// A name of ours: letters, digits, '-', '_' and ':', not starting with a
// digit or '-'. Names are the program's own; a bad one is a fault.
void check_name(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  };
  // The empty test comes first, since `name[0]` needs a character.
  bool good = !name.empty() && letter(name[0]);
  for (const char c : name) good = good && (letter(c) || (c >= '0' && c <= '9') || c == '-');
  if (!good) throw WriterError("svg: not a name: \"" + escaped(name) + "\"");
}

}  // namespace

Attribute::Attribute(std::string_view name, double value) : name(name), value(num(value)) {}
// A count gets no decimals: the int 5 is written "5", where the double 800.0 becomes "800.00".
Attribute::Attribute(std::string_view name, int value) : name(name), value(std::to_string(value)) {}

std::string escaped(std::string_view text) {
  // Line by line: a line end is the one control character kept.
  std::string shown;
  // `<=` lets a last, empty piece through, which keeps a final line end: "a\n" gives "a", then a
  // line end and "" at begin = 2.
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    if (begin > 0) shown += '\n';
    shown += readable(text.substr(begin, end - begin));
    begin = end + 1;
  }
  std::string out;
  for (const char c : shown) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void Writer::declaration() {
  if (!out_.empty()) throw WriterError("svg: the declaration comes first");
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void Writer::open_tag(std::string_view name, const Attributes& attributes) {
  check_name(name);
  out_ += '<';
  out_ += name;
  for (const Attribute& a : attributes) {
    check_name(a.name);
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    out_ += escaped(a.value);
    out_ += '"';
  }
}

// Inside text the next element follows on the same line.
void Writer::line_end() {
  if (open_.empty() || !open_.back().text) out_ += '\n';
}

void Writer::start(std::string_view name, const Attributes& attributes) {
  // Only `start` refuses to stand inside text, because it writes line ends of its own;
  // `start_text` and `element` may be inline.
  if (!open_.empty() && open_.back().text) {
    throw WriterError("svg: <" + std::string(name) + "> holds elements, not inside text");
  }
  open_tag(name, attributes);
  out_ += ">\n";
  open_.push_back({std::string(name), false});
}

void Writer::start_text(std::string_view name, const Attributes& attributes) {
  open_tag(name, attributes);
  out_ += '>';
  open_.push_back({std::string(name), true});
}

void Writer::text(std::string_view content) {
  if (open_.empty() || !open_.back().text) throw WriterError("svg: text outside a text element");
  out_ += escaped(content);
}

void Writer::end(std::string_view name) {
  if (open_.empty() || open_.back().name != name) {
    throw WriterError("svg: </" + std::string(name) + "> ends " +
                      (open_.empty() ? "nothing" : "<" + open_.back().name + ">"));
  }
  // Popped before `line_end`, which must look at the enclosing element, not at the one just
  // closed.
  open_.pop_back();
  out_ += "</";
  out_ += name;
  out_ += '>';
  line_end();
}

void Writer::element(std::string_view name, const Attributes& attributes) {
  open_tag(name, attributes);
  out_ += "/>";
  line_end();
}

void Writer::element(std::string_view name, const Attributes& attributes,
                     std::string_view content) {
  start_text(name, attributes);
  text(content);
  end(name);
}

void Writer::append(const Writer& part) {
  if (!part.open_.empty()) throw WriterError("svg: <" + part.open_.back().name + "> left open");
  if (!open_.empty() && open_.back().text) throw WriterError("svg: elements inside text");
  // Copied as it stands: the part's text is already escaped, and escaping it again would turn its
  // tags into entities.
  out_ += part.out_;
}

const std::string& Writer::str() const {
  if (!open_.empty()) throw WriterError("svg: <" + open_.back().name + "> left open");
  return out_;
}

}  // namespace svg
