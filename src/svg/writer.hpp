// Writing an SVG document element by element: every attribute value and every
// text the writer is given is escaped, names are checked, and an end that
// does not match its start, or a document left open, is caught.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

// One attribute: its value as text, a coordinate (svg::num's form) or a count.
struct Attribute {
  Attribute(std::string_view name, std::string_view value) : name(name), value(value) {}
  Attribute(std::string_view name, const char* value) : name(name), value(value) {}
  Attribute(std::string_view name, const std::string& value) : name(name), value(value) {}
  Attribute(std::string_view name, double value);
  Attribute(std::string_view name, int value);

  std::string_view name;
  std::string value;
};
using Attributes = std::vector<Attribute>;

// A misuse of the writer: a bad name, an end without its start, text where
// the element holds only elements. A fault of the program, not of its input.
struct WriterError : std::logic_error {
  using std::logic_error::logic_error;
};

class Writer {
 public:
  // The XML declaration; only at the very beginning.
  void declaration();

  // <name ...> with elements inside, each on a line of its own.
  void start(std::string_view name, const Attributes& attributes = {});
  // <name ...> with text (and inline elements) inside, on one line.
  void start_text(std::string_view name, const Attributes& attributes = {});
  // Text inside an element started with start_text.
  void text(std::string_view content);
  // </name>, which must be the innermost element open.
  void end(std::string_view name);

  // <name .../>
  void element(std::string_view name, const Attributes& attributes = {});
  // <name ...>content</name>
  void element(std::string_view name, const Attributes& attributes, std::string_view content);

  // The elements another writer holds, all of them closed, at this place.
  void append(const Writer& part);

  // The document so far; every element must be closed.
  const std::string& str() const;

 private:
  void open_tag(std::string_view name, const Attributes& attributes);
  void line_end();

  struct Open {
    std::string name;
    bool text;  // holds text, on one line
  };
  std::string out_;
  std::vector<Open> open_;
};

// Text as an attribute value or as element text: & < > " as entities, line
// ends kept, and what else XML cannot hold as "?" (svg::readable).
std::string escaped(std::string_view text);

}  // namespace svg
