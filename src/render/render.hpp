// The pictures in other formats: PNG and PDF rendered from the SVG the
// programs draw, so that there is one drawing. Rendering needs librsvg and
// cairo, which a build may leave out; SVG needs nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace render {

enum class Format { svg, png, pdf };

// The format a file name asks for by its ending: ".png" and ".pdf" in any
// case; anything else (".svg", no ending, "-") is SVG.
Format format_of_name(std::string_view name);

// "svg", "png" or "pdf" as --format spells them; nothing for another word.
std::optional<Format> parse_format(std::string_view word);

// The ending of a picture's name after the last dot of its last part, as
// written ("gif", "GIF"), where it names no format (.svg, .png, .pdf in any
// case); empty where it does or the name has none (or only a leading dot).
// A program refuses such a name without --format rather than write an SVG
// under a name that says otherwise.
std::string unknown_ending(std::string_view name);

// "SVG", "PNG" or "PDF", for messages.
const char* format_name(Format format);

// True when this build can render PNG and PDF.
bool available();

// Why PNG and PDF cannot be written by this build (for available() false):
// names the package that would bring the renderer.
std::string unavailable_reason();

// The picture in `format`: the SVG itself, or rendered from it. PNG at
// twice the SVG's pixel size, so that text stays crisp on a slide; PDF as
// vectors, a pixel being 3/4 of a point (96 pixels to the inch).
struct Rendered {
  std::string bytes;
  std::string error;  // not empty: nothing rendered, and why
};
Rendered render(std::string_view svg, Format format);

}  // namespace render
