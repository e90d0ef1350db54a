/*
 * Writes a mask's sheet as a PDF by drawing the whole sheet again on every page, where a clip and
 * a shifted origin pick out that page's part. Openings, circle, lines, texts and alignment marks
 * are in sheet coordinates; captions are in page coordinates, so they wait until the shift is
 * undone.
 */
#include "mask_drawing.h"

#include <numbers>

#include "cairo_document.h"
#include "sheet_marks.h"

namespace couteau {

namespace {

constexpr double kLineMm = 0.25;
constexpr double kMarkArmMm = 6;

void drawSheet(cairo_t* cr, const MaskSheet& sheet) {
  cairo_set_line_width(cr, kLineMm);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // The openings in light grey, to be cut out; outlined in black so that they still show on a
  // printer that drops light tints.
  for (const auto& opening : sheet.openings) {
    cairo_new_path(cr);
    for (const SheetPoint& point : opening) {
      cairo_line_to(cr, point.xMm, point.yMm);
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    // Keeps the path for the stroke, and comes first so that the grey does not cover the inner
    // half of the black line.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  cairo_arc(cr, sheet.centre.xMm, sheet.centre.yMm, sheet.mirrorRadiusMm, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  drawSheetMarks(cr, sheet.lines, sheet.texts);
}

// A cross in a circle: laid over the same mark of the neighbouring page.
void drawAlignmentMark(cairo_t* cr, SheetPoint at) {
  cairo_move_to(cr, at.xMm - kMarkArmMm, at.yMm);
  cairo_line_to(cr, at.xMm + kMarkArmMm, at.yMm);
  cairo_move_to(cr, at.xMm, at.yMm - kMarkArmMm);
  cairo_line_to(cr, at.xMm, at.yMm + kMarkArmMm);
  // Otherwise cairo would join the foot of the vertical arm to the circle's start.
  cairo_new_sub_path(cr);
  cairo_arc(cr, at.xMm, at.yMm, kMarkArmMm / 2, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
}

}  // namespace

void drawSheetMarks(cairo_t* cr,
                    const std::vector<SheetLine>& lines,
                    const std::vector<SheetText>& texts) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const SheetLine& line : lines) {
    cairo_move_to(cr, line.from.xMm, line.from.yMm);
    cairo_line_to(cr, line.to.xMm, line.to.yMm);
    cairo_stroke(cr);
  }
  for (const SheetText& text : texts) {
    drawText(cr, text.at.xMm, text.at.yMm, text.sizeMm, text.text, text.align);
  }
}

extern "C" void couteau_mask_pdf(const MaskSheet& sheet, std::string& pdf) {
  // There must be at least one page. The first one's size opens the document, so nextPage is
  // called only from the second on.
  const SheetPage& first = sheet.pages.front();
  CairoDocument document(DocumentKind::Pdf, first.widthMm, first.heightMm, sheet.title);
  cairo_t* cr = document.context();
  for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
    const SheetPage& page = sheet.pages[i];
    if (i > 0) {
      document.nextPage(page.widthMm, page.heightMm);
    }
    cairo_save(cr);
    // Set before the shift, so the margins are measured from the page's own edges.
    cairo_rectangle(cr, page.marginMm, page.marginMm, page.widthMm - 2 * page.marginMm,
                    page.heightMm - 2 * page.marginMm);
    cairo_clip(cr);
    // With an origin at x = 180, a sheet point at x = 200 lands 20 mm from the page's left edge.
    cairo_translate(cr, -page.origin.xMm, -page.origin.yMm);
    drawSheet(cr, sheet);
    cairo_set_line_width(cr, kLineMm);
    for (const SheetPoint& mark : page.alignmentMarks) {
      drawAlignmentMark(cr, mark);
    }
    // Lifts both clip and shift: the caption can then sit in the margin, and the next page does
    // not inherit them, as clips intersect and shifts add up.
    cairo_restore(cr);
    if (!page.caption.empty()) {
      drawText(cr, page.widthMm / 2, page.heightMm - 5, 3, page.caption);
    }
  }
  pdf = document.finish();
}

}  // namespace couteau
