#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "cairo_support.h"
#include "cp437.h"
#include "language.h"
#include "pdf_pages.h"

namespace couteau {

namespace {

// A4 portrait in points; 10-point characters on a 10-point line pitch fit the 79 lines of a
// report whose reference pushed the date to a line of its own.
constexpr double kPageWidthPt = 595.28;
constexpr double kPageHeightPt = 841.89;
constexpr double kFontSizePt = 10;
constexpr double kLinePitchPt = 10;
constexpr double kTopMarginPt = 24;
constexpr int kColumns = 80;

// Kept for the run; without the font file the system's own monospace font still keeps the
// columns.
cairo_font_face_t* monospaceFace() {
  static cairo_font_face_t* const face =
      fontFaceFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "monospace");
  return face;
}

std::string utf8Of(std::uint8_t code) {
  const char c = static_cast<char>(code);
  return utf8(std::string_view(&c, 1));
}

void drawPage(cairo_t* cr, const PaperPage& page, double columnPitchPt, double ascentPt) {
  const double left = (kPageWidthPt - kColumns * columnPitchPt) / 2;
  for (std::size_t row = 0; row < page.size(); ++row) {
    const double baseline = kTopMarginPt + ascentPt + static_cast<double>(row) * kLinePitchPt;
    const std::string& line = page[row];
    for (std::size_t column = 0; column < line.size(); ++column) {
      const auto code = static_cast<std::uint8_t>(line[column]);
      if (code == ' ') {
        continue;
      }
      // Each character at its own column, so the table's bars line up whatever the glyph.
      cairo_move_to(cr, left + static_cast<double>(column) * columnPitchPt, baseline);
      cairo_show_text(cr, utf8Of(code).c_str());
    }
  }
}

}  // namespace

extern "C" bool couteau_render_pdf(const std::vector<PaperPage>& pages, std::string& pdf) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendToString, &pdf, kPageWidthPt, kPageHeightPt);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 translated("BULLETIN DE CONTROLE").c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "couteau");
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, monospaceFace());
  cairo_set_font_size(cr, kFontSizePt);
  cairo_text_extents_t cell{};
  cairo_text_extents(cr, "M", &cell);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  for (const PaperPage& page : pages) {
    // Continuous paper: a pass longer than a sheet gets a longer sheet.
    const double heightPt =
        std::max(kPageHeightPt, 2 * kTopMarginPt + static_cast<double>(page.size()) * kLinePitchPt);
    cairo_pdf_surface_set_size(surface, kPageWidthPt, heightPt);
    drawPage(cr, page, cell.x_advance, font.ascent);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace couteau
