/*
 * Produces PDF, SVG or PNG bytes in memory through cairo, with coordinates in millimetres for all
 * three. The constructor makes the surface and its context, the caller draws on the context and
 * separates pages with nextPage, and finish completes the output and returns it. cairo keeps
 * errors in its objects, so finish can check them once for all the drawing. PDF and SVG surfaces
 * write to bytes_ through its address, so the object must stay where it was built.
 */
#include "cairo_document.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "cairo_support.h"
#include "language.h"

namespace couteau {

namespace {

// A point is 1/72 inch and an inch 25.4 mm: 210 mm come to about 595.3 points.
constexpr double kPointsPerMm = 72 / 25.4;

}  // namespace

cairo_font_face_t* sansFace() {
  // Loaded on the first call, then kept for the whole run and shared by the documents.
  static cairo_font_face_t* const face =
      fontFaceFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "sans-serif");
  return face;
}

cairo_font_face_t* monospaceFace() {
  static cairo_font_face_t* const face =
      fontFaceFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "monospace");
  return face;
}

CairoDocument::CairoDocument(DocumentKind kind,
                             double widthMm,
                             double heightMm,
                             std::string_view title)
    : kind_(kind) {
  double scale = kPointsPerMm;
  switch (kind) {
    case DocumentKind::Pdf:
      surface_ = cairo_pdf_surface_create_for_stream(
          appendToString, &bytes_, widthMm * kPointsPerMm, heightMm * kPointsPerMm);
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                     std::string(title).c_str());
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "couteau");
      break;
    case DocumentKind::Svg:
      surface_ = cairo_svg_surface_create_for_stream(
          appendToString, &bytes_, widthMm * kPointsPerMm, heightMm * kPointsPerMm);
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
  cairo_scale(cr_, scale, scale);
  cairo_set_font_face(cr_, sansFace());
}

CairoDocument::~CairoDocument() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void CairoDocument::nextPage(double widthMm, double heightMm) {
  // The current page ends first: cairo takes a new PDF size only before anything is drawn on the
  // page it applies to.
  cairo_show_page(cr_);
  if (kind_ == DocumentKind::Pdf) {
    cairo_pdf_surface_set_size(surface_, widthMm * kPointsPerMm, heightMm * kPointsPerMm);
  }
}

std::string CairoDocument::finish() {
  if (kind_ == DocumentKind::Png) {
    cairo_surface_flush(surface_);
    cairo_surface_write_to_png_stream(surface_, appendToString, &bytes_);
  } else {
    cairo_show_page(cr_);
  }
  // Finishing makes a PDF or SVG surface write out what remains, so bytes_ is complete only after
  // it, and the status is read then.
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    // TRANSLATORS: {reason} is cairo's own text, in English.
    throw std::runtime_error(
        translated("the drawing failed: {reason}", {{"reason", cairo_status_to_string(status)}}));
  }
  // Moves the bytes out, so finish is to be called once per document.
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
  // An align of -1, 0 or 1 puts xMm at the text's start, middle or end: with an advance of 10 and
  // x at 50, the text starts at 50, 45 or 40.
  cairo_move_to(cr, xMm - extents.x_advance * (align + 1) / 2, yMm);
  cairo_show_text(cr, copy.c_str());
}

}  // namespace couteau
