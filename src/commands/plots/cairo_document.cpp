/*
 * Wraps a cairo surface for a PDF, an SVG or a PNG behind a context whose unit is the millimetre,
 * and gathers the encoded bytes in a string. A caller draws on the context, may start further
 * pages with nextPage, and calls finish() once at the end, which completes the encoding, checks
 * for errors and moves the bytes out. The two font faces are shared by the documents of a run.
 */
#include "cairo_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>
#include <string>

namespace couteau {

namespace {

// 72 points to an inch of 25.4 mm: a width of 210 mm is about 595.3 points.
constexpr double kPointsPerMm = 72 / 25.4;

// Cairo's write callback; it can be called many times for one document, so each piece is added to
// the string behind closure.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Loaded once from the file and kept for the run, without fontconfig, whose caches outlive it.
cairo_font_face_t* faceOf(const char* path, const char* family) {
  // Shared by both faces and initialised by the first call that succeeds.
  static FT_Library library = nullptr;
  FT_Face face = nullptr;
  if ((library != nullptr || FT_Init_FreeType(&library) == 0) &&
      FT_New_Face(library, path, 0, &face) == 0) {
    // Cairo does not take over the FT_Face, which must stay open as long as the font face is in
    // use, so it is not closed here.
    return cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  // Reached when FreeType or the font file cannot be opened: cairo then picks a font by its family
  // name.
  return cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace

// The static keeps its reference for the run, so callers must not destroy the face they get.
cairo_font_face_t* sansFace() {
  static cairo_font_face_t* const face =
      faceOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "sans-serif");
  return face;
}

cairo_font_face_t* monospaceFace() {
  static cairo_font_face_t* const face =
      faceOf("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "monospace");
  return face;
}

// The vector surfaces are sized in points, the image in whole pixels. A vector surface keeps the
// address of bytes_ and writes to it as it goes, so the document must stay where it is until
// finish().
CairoDocument::CairoDocument(DocumentKind kind,
                             double widthMm,
                             double heightMm,
                             std::string_view title)
    : kind_(kind) {
  double scale = kPointsPerMm;
  switch (kind) {
    case DocumentKind::Pdf:
      surface_ = cairo_pdf_surface_create_for_stream(appendTo, &bytes_, widthMm * kPointsPerMm,
                                                     heightMm * kPointsPerMm);
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                     std::string(title).c_str());
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "couteau");
      break;
    case DocumentKind::Svg:
      surface_ = cairo_svg_surface_create_for_stream(appendTo, &bytes_, widthMm * kPointsPerMm,
                                                     heightMm * kPointsPerMm);
      break;
    case DocumentKind::Png:
      scale = kPngPixelsPerMm;
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                            static_cast<int>(std::lround(widthMm * scale)),
                                            static_cast<int>(std::lround(heightMm * scale)));
      break;
  }
  cr_ = cairo_create(surface_);
  if (kind == DocumentKind::Png) {
    // An image starts transparent black; paper is white.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  // From here on, coordinates, line widths and font sizes are in millimetres, whatever the kind.
  cairo_scale(cr_, scale, scale);
  cairo_set_font_face(cr_, sansFace());
}

// A vector surface not yet finished is finished here and may still write to bytes_, which lives
// until this body ends.
CairoDocument::~CairoDocument() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The page drawn so far is emitted first, as a new size holds for the page that follows and must
// be set before anything is drawn on it. The other kinds keep their first size.
void CairoDocument::nextPage(double widthMm, double heightMm) {
  cairo_show_page(cr_);
  if (kind_ == DocumentKind::Pdf) {
    cairo_pdf_surface_set_size(surface_, widthMm * kPointsPerMm, heightMm * kPointsPerMm);
  }
}

std::string CairoDocument::finish() {
  if (kind_ == DocumentKind::Png) {
    cairo_surface_flush(surface_);
    cairo_surface_write_to_png_stream(surface_, appendTo, &bytes_);
  } else {
    cairo_show_page(cr_);
  }
  // A PDF or SVG is complete only once its surface is finished, so the status and the bytes are
  // read after this.
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("the drawing failed: ") + cairo_status_to_string(status));
  }
  // Moved out, so a second call would not give the document again.
  return std::move(bytes_);
}

void drawText(cairo_t* cr,
              double xMm,
              double yMm,
              double sizeMm,
              std::string_view text,
              int align) {
  const std::string copy(text);
  cairo_set_font_size(cr, sizeMm);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, copy.c_str(), &extents);
  // The alignment -1 starts the text at xMm, 0 centres it and 1 ends it there: a text 20 mm wide
  // at 100 starts at 100, 90 or 80. yMm is the baseline.
  cairo_move_to(cr, xMm - extents.x_advance * (align + 1) / 2, yMm);
  cairo_show_text(cr, copy.c_str());
}

}  // namespace couteau
