// libFuzzer target: any bytes as a report, and a name for it. The reader
// refuses it with a ReportError or accepts it; what it accepts is drawn, in
// bounded time (the fuzzer's -timeout), with no sanitizer report, as a
// well-formed XML document, with no number lost to the arithmetic and every
// number of the labels reading back as the report's value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/parser.h>

#include "plot/passes.hpp"
#include "plot/picture.hpp"
#include "plot/report_reader.hpp"
#include "selvorin/constants.hpp"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The whole part of one number of the report made 300 to 311 digits long,
// "1" and a random digit first: around the largest double, 1.8e308 (309
// digits), which the mutations of single bytes and dictionary words would
// take long to reach.
std::size_t far_out(std::uint8_t* data, std::size_t size, std::size_t max_size,
                    std::minstd_rand& random) {
  std::vector<std::size_t> points;  // of numbers: a '.' after a digit
  for (std::size_t k = 1; k < size; ++k) {
    if (data[k] == '.' && is_digit(data[k - 1])) points.push_back(k);
  }
  if (points.empty()) return 0;
  const std::size_t point = points[random() % points.size()];
  std::size_t start = point;
  while (start > 0 && is_digit(data[start - 1])) --start;
  std::string digits(300 + random() % 12, random() % 2 == 0 ? '0' : '9');
  digits[0] = '1';
  digits[1] = static_cast<char>('0' + random() % 10);
  const std::size_t grown = size - (point - start) + digits.size();
  if (grown > max_size) return 0;
  std::memmove(data + start + digits.size(), data + point, size - point);
  std::memcpy(data + start, digits.data(), digits.size());
  return grown;
}

// The report's name is what follows the input's last NUL byte; names that
// are not UTF-8, or hold what XML must escape, are the ones worth trying.
constexpr std::size_t longest_name = 255;

std::size_t rename(std::uint8_t* data, std::size_t size, std::size_t max_size,
                   std::minstd_rand& random) {
  static const std::string_view parts[] = {"orbit.txt",
                                           "r\xE9port",
                                           "\xED\xA0\x80",
                                           "\xE0\x80\x80",
                                           "\xF4\x90\x80\x80",
                                           "\xC0\xAF",
                                           "\xE2\x88\x92",
                                           "\xF0\x9F\x9A\x80",
                                           "<&\"'>",
                                           "\x01\x7F\t\n",
                                           "dir/sub/",
                                           "../",
                                           "]]>",
                                           "\xFF"};
  const void* nul = std::memchr(data, 0, size);
  std::size_t report = nul == nullptr ? size : static_cast<const std::uint8_t*>(nul) - data;
  std::string name;
  for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
    name += parts[random() % std::size(parts)];
  }
  name.resize(std::min(name.size(), longest_name));
  if (report + 1 + name.size() > max_size) return 0;
  data[report] = 0;
  std::memcpy(data + report + 1, name.data(), name.size());
  return report + 1 + name.size();
}

// A number of a label as its reader takes it: a true minus sign, then
// digits with a comma between each three of the whole part, or a mantissa
// and a power of ten; NaN for anything else ("-,123,456").
double label_number(std::string_view text) {
  std::string plain;
  if (text.substr(0, 3) == "\u2212") {
    plain = "-";
    text.remove_prefix(3);
  }
  const std::size_t whole = std::min(text.find_first_of(".e"), text.size());
  for (std::size_t k = 0; k < whole; ++k) {
    const bool comma_place = k > 0 && (whole - k) % 4 == 0;
    if (comma_place != (text[k] == ',')) return NAN;  // e.g. "1234" or "1,23"
    if (comma_place) continue;
    if (text[k] < '0' || text[k] > '9') return NAN;  // e.g. "-,123"
    plain += text[k];
  }
  plain += text.substr(whole);
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  const bool digits_only = plain.find_first_not_of("-0123456789.e") == std::string::npos;
  return *end == '\0' && digits_only && !plain.empty() ? value : NAN;
}

// The text between `before` and `after` in the document, or nothing.
bool text_between(std::string_view text, std::string_view before, std::string_view after,
                  std::string_view& found) {
  const std::size_t begin = text.find(before);
  if (begin == std::string_view::npos) return false;
  const std::size_t from = begin + before.size();
  const std::size_t end = text.find(after, from);
  if (end == std::string_view::npos) return false;
  found = text.substr(from, end - from);
  return true;
}

// A label's number against the value it stands for: within half its last
// place below 1e12, the same double in the exponent form above.
void check_reads_back(std::string_view text, double value, int decimals) {
  const double back = label_number(text);
  const double half_place = 0.5 / std::pow(10.0, decimals);
  const bool good = std::fabs(value) < 1e12 ? std::fabs(back - value) <=
                                                  half_place * (1 + 1e-9) + 1e-15 * std::fabs(value)
                                            : back == value;
  if (!good) __builtin_trap();
}

// Whether `word` stands in the document's text as a word of its own: after
// the start of a text or a blank, before a blank, a comma or the text's end.
bool holds_word(std::string_view svg, std::string_view word) {
  for (std::size_t at = svg.find(word); at != std::string_view::npos; at = svg.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool starts = at > 0 && (svg[at - 1] == '>' || svg[at - 1] == ' ');
    const bool ends = end < svg.size() && (svg[end] == ' ' || svg[end] == ',' || svg[end] == '<');
    if (starts && ends) return true;
  }
  return false;
}

bool holds_nan_or_inf(std::string_view text) {
  return text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos;
}

// A picture in either frame: no number lost to the arithmetic, and
// well-formed XML.
void check_document(const plot::ParsedReport& report, const std::string& name,
                    const std::string& svg, plot::PictureFrame frame) {
  // The picture's own words hold neither; a coordinate that overflowed does.
  // A name that holds them ("info.txt") is in the title: the picture under
  // another name is checked instead.
  if (holds_nan_or_inf(holds_nan_or_inf(name) ? plot::draw_picture(report, "fuzz.txt", frame)
                                              : svg)) {
    __builtin_trap();
  }
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "picture.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) __builtin_trap();
  xmlFreeDoc(doc);
}

void check_picture(const plot::ParsedReport& report, const std::string& name,
                   const std::string& svg) {
  check_document(report, name, svg, plot::PictureFrame::rotating);
  std::string_view found;
  // The last row's time, step x h [time units], in days.
  const double last_day = report.trace.back().step * report.run.step * selvorin::days_per_time_unit;
  // On the end's label, and in the subtitle ("1000 positions over 43.50
  // days"); one of them at least, where a crowded picture has no room for
  // the label.
  int told = 0;
  if (text_between(svg, report.summary ? ">End: " : ">Report ends: ", " days<", found)) {
    check_reads_back(found, last_day, 2);
    ++told;
  }
  std::string_view subtitle;  // before the report's name, which may hold anything
  if (text_between(svg, "class=\"subtitle\">", "<", subtitle)) {
    subtitle = subtitle.substr(0, subtitle.find(" from the report "));
  }
  if (!subtitle.empty() && text_between(subtitle, " over ", " days", found)) {
    // A run backwards in time says its length as a positive number of
    // days, "back in time".
    const bool back = subtitle.find(" days back in time") != std::string_view::npos;
    check_reads_back(found, back ? -last_day : last_day, 2);
    ++told;
  }
  if (told == 0) __builtin_trap();
  if (!report.summary) return;
  const plot::Summary& s = *report.summary;
  // The summary's figures, as the report has them, on a label or in a note
  // where no label has room (a note's lines may break between words).
  for (const plot::Figure* figure : {&s.perigee.days, &s.perigee.miles, &s.surface_miles,
                                     &s.closest_return.days, &s.closest_return.miles}) {
    if (!holds_word(svg, figure->text)) __builtin_trap();
  }
  if (text_between(svg, ">perigee, ", " miles from the centre<", found)) {
    check_reads_back(found, s.perigee.miles.value, 0);
  }
}

// Each pass label, "pass K, day D", at the time of the K-th pass by the
// Earth, step x h [time units] in days.
void check_pass_labels(const plot::ParsedReport& report, const std::string& svg) {
  const std::vector<plot::Pass> passes = plot::passes_of(report);
  const double days_per_unit =
      report.system.normalized ? 1 : report.system.system.days_per_time_unit;
  constexpr std::string_view before = ">pass ";
  for (std::size_t at = svg.find(before); at != std::string::npos; at = svg.find(before, at + 1)) {
    const std::size_t end = svg.find('<', at);
    const std::string_view label =
        std::string_view(svg).substr(at + before.size(), end - at - before.size());
    const std::size_t comma = label.find(", day ");
    if (comma == std::string_view::npos) continue;  // "pass 1 of 3 by the Earth,"
    const std::size_t k = std::strtoul(std::string(label.substr(0, comma)).c_str(), nullptr, 10);
    if (k < 1 || k > passes.size()) __builtin_trap();
    std::string_view days = label.substr(comma + 6);
    days = days.substr(0, days.find_first_of(",<"));  // ", on this track"
    check_reads_back(days, passes[k - 1].step * report.run.step * days_per_unit, 2);
  }
}

}  // namespace

// One mutation in eight makes a number far out, one in sixteen gives the
// report another name; the others are libFuzzer's.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  std::minstd_rand random(seed);
  const unsigned pick = random() % 16;
  if (pick < 2) {
    const std::size_t grown = far_out(data, size, max_size, random);
    if (grown != 0) return grown;
  } else if (pick == 2) {
    const std::size_t renamed = rename(data, size, max_size, random);
    if (renamed != 0) return renamed;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string name = "fuzz.txt";
  if (const std::size_t nul = text.rfind('\0'); nul != std::string_view::npos) {
    name = std::string(text.substr(nul + 1, longest_name));
    text = text.substr(0, nul);
  }
  plot::ParsedReport report;
  try {
    report = plot::parse_report(text, name);
  } catch (const plot::ReportError&) {
    return 0;
  }
  const std::string svg = plot::draw_picture(report, name);
  check_picture(report, name, svg);
  check_pass_labels(report, svg);
  // The inertial frame, from the same report.
  const std::string inertial = plot::draw_picture(report, name, plot::PictureFrame::inertial);
  check_document(report, name, inertial, plot::PictureFrame::inertial);
  return 0;
}
