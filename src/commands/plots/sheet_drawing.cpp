/*
 * Draws a sheet as a PDF page of its own size, gathering the lines in one path stroked once, then
 * setting the texts over them, with positions in millimetres from the page's top left corner.
 */
#include "sheet_drawing.h"

#include "cairo_document.h"

namespace couteau {

extern "C" void couteau_tester_sheet_pdf(const TesterSheet& sheet, std::string& pdf) {
  CairoDocument document(DocumentKind::Pdf, sheet.widthMm, sheet.heightMm, sheet.title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.25);
  for (const SheetLine& line : sheet.lines) {
    cairo_move_to(cr, line.from.xMm, line.from.yMm);
    cairo_line_to(cr, line.to.xMm, line.to.yMm);
  }
  cairo_stroke(cr);
  for (const SheetText& text : sheet.texts) {
    drawText(cr, text.at.xMm, text.at.yMm, text.sizeMm, text.text, text.align);
  }
  pdf = document.finish();
}

}  // namespace couteau
