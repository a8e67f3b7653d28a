#include "render/render.hpp"

#include <cctype>
#include <string>

#ifdef SELVORIN_HAVE_RSVG
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#ifdef SELVORIN_LEAK_CHECKED
// Fontconfig keeps its font lists to the end of the program, by design
// (freeing them while cairo and pango may still hold fonts is not safe):
// the leak checker of the sanitized builds is told not to report them, nor
// its count of them on standard error.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace render {

namespace {

bool ends_with_any_case(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t k = 0; k < ending.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(tail[k])) != ending[k]) return false;
  }
  return true;
}

#ifdef SELVORIN_HAVE_RSVG
constexpr double png_scale = 2.0;          // PNG pixels per SVG pixel
constexpr double points_per_pixel = 0.75;  // 72 points, 96 pixels to the inch

// Collects what cairo writes into a string.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  // `closure` must point to a std::string. Cairo may deliver the output in several pieces, so each
  // is added at the end.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string cairo_error(cairo_status_t status) {
  return std::string("cairo: ") + cairo_status_to_string(status);
}

// Owns what the C libraries hand out.
struct Handle {
  // Null until parsing succeeds, which lets the destructor run on every early return. A copy would
  // release the same object twice.
  RsvgHandle* handle = nullptr;
  ~Handle() {
    if (handle != nullptr) g_object_unref(handle);
  }
};
struct Surface {
  cairo_surface_t* surface = nullptr;
  ~Surface() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};
struct Context {
  cairo_t* cr = nullptr;
  ~Context() {
    if (cr != nullptr) cairo_destroy(cr);
  }
};

// Draws the document over the whole of a `width` x `height` (SVG pixels)
// area of `surface`, scaled by `scale`; empty, or the error.
std::string draw(RsvgHandle* handle, cairo_surface_t* surface, double width, double height,
                 double scale) {
  // cairo_create reports failure through the context's status, not a null pointer.
  Context context{cairo_create(surface)};
  cairo_scale(context.cr, scale, scale);
  const RsvgRectangle viewport{0.0, 0.0, width, height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(handle, context.cr, &viewport, &error)) {
    // The message is copied into `reason` before the error that owns it is freed.
    std::string reason = std::string("cannot render the picture: ") +
                         (error != nullptr ? error->message : "librsvg gave no reason");
    if (error != nullptr) g_error_free(error);
    return reason;
  }
  // A cairo context keeps its error once it has one, so this one check also covers the creation
  // and scaling above.
  const cairo_status_t status = cairo_status(context.cr);
  return status == CAIRO_STATUS_SUCCESS ? "" : cairo_error(status);
}

Rendered rendered(std::string_view svg, Format format) {
  Handle document;
  GError* error = nullptr;
  // The pictures are the programs' own SVG: a long run's path is one
  // attribute of many megabytes, past the XML parser's guard against
  // hostile files, which is lifted for them.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
  document.handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAG_UNLIMITED,
                                                     nullptr, &error);
  g_object_unref(stream);
  if (document.handle == nullptr) {
    Rendered failed{"", std::string("cannot read the picture to render it: ") +
                            (error != nullptr ? error->message : "librsvg gave no reason")};
    if (error != nullptr) g_error_free(error);
    return failed;
  }
  double width = 0.0;
  double height = 0.0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(document.handle, &width, &height) ||
      !(width > 0.0) || !(height > 0.0)) {
    return {"", "cannot render the picture: it gives no size in pixels"};
  }
  Rendered out;
  Surface surface;
  if (format == Format::png) {
    surface.surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * png_scale + 0.5),
                                   static_cast<int>(height * png_scale + 0.5));
  } else {
    surface.surface = cairo_pdf_surface_create_for_stream(
        append, &out.bytes, width * points_per_pixel, height * points_per_pixel);
  }
  if (const cairo_status_t status = cairo_surface_status(surface.surface);
      status != CAIRO_STATUS_SUCCESS) {
    return {"", cairo_error(status)};
  }
  const double scale = format == Format::png ? png_scale : points_per_pixel;
  if (std::string failure = draw(document.handle, surface.surface, width, height, scale);
      !failure.empty()) {
    return {"", failure};
  }
  if (format == Format::png) {
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface.surface, append, &out.bytes);
    if (status != CAIRO_STATUS_SUCCESS) return {"", cairo_error(status)};
  } else {
    cairo_surface_finish(surface.surface);
    const cairo_status_t status = cairo_surface_status(surface.surface);
    if (status != CAIRO_STATUS_SUCCESS) return {"", cairo_error(status)};
  }
  return out;
}
#endif

}  // namespace

Format format_of_name(std::string_view name) {
  if (ends_with_any_case(name, ".png")) return Format::png;
  if (ends_with_any_case(name, ".pdf")) return Format::pdf;
  return Format::svg;
}

std::string unknown_ending(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string ending(last.substr(dot + 1)), lower = ending;
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return parse_format(lower) ? "" : ending;
}

std::optional<Format> parse_format(std::string_view word) {
  // Matched exactly, unlike file endings: "PNG" yields nothing here, while "orbit.PNG" is a PNG
  // name.
  if (word == "svg") return Format::svg;
  if (word == "png") return Format::png;
  if (word == "pdf") return Format::pdf;
  return std::nullopt;
}

const char* format_name(Format format) {
  switch (format) {
    case Format::svg:
      return "SVG";
    case Format::png:
      return "PNG";
    case Format::pdf:
      return "PDF";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "SVG";
}

bool available() {
#ifdef SELVORIN_HAVE_RSVG
  return true;
#else
  return false;
#endif
}

std::string unavailable_reason() {
  return "this build cannot write PNG or PDF: it was built without librsvg and cairo "
         "(Debian/Ubuntu: apt install librsvg2-dev, then build again)";
}

Rendered render(std::string_view svg, Format format) {
  // Handled ahead of the conditional code, so SVG works in every build; the text is not parsed or
  // checked.
  if (format == Format::svg) return {std::string(svg), ""};
#ifdef SELVORIN_HAVE_RSVG
  return rendered(svg, format);
#else
  return {"", unavailable_reason()};
#endif
}

}  // namespace render
