#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "document_kind.h"

namespace couteau {

// A document drawn with cairo into memory, in mm from each page's top-left corner. A PNG holds
// one page, at kPngPixelsPerMm.
class CairoDocument {
 public:
  static constexpr double kPngPixelsPerMm = 150 / 25.4;

  CairoDocument(DocumentKind kind, double widthMm, double heightMm, std::string_view title);
  ~CairoDocument();
  CairoDocument(const CairoDocument&) = delete;
  CairoDocument& operator=(const CairoDocument&) = delete;

  cairo_t* context() const { return cr_; }
  // Ends the page drawn so far; the next one has this size (PDF only).
  void nextPage(double widthMm, double heightMm);
  // The whole document; throws std::runtime_error when cairo failed on the way.
  std::string finish();

 private:
  DocumentKind kind_;
  std::string bytes_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// The faces of the documents: DejaVu Sans, the default, and DejaVu Sans Mono.
cairo_font_face_t* sansFace();
cairo_font_face_t* monospaceFace();

// Text in the current face, sizeMm high, its baseline's left end, middle or right end at
// (xMm, yMm) as align is -1, 0 or 1.
void drawText(cairo_t* cr,
              double xMm,
              double yMm,
              double sizeMm,
              std::string_view text,
              int align = 0);

}  // namespace couteau
