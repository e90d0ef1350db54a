/*
 * Draws a sheet's lines and texts, laid out in mm, on a one-page PDF and hands back its bytes.
 */
#include "sheet_drawing.h"

#include "cairo_document.h"
#include "sheet_marks.h"

namespace couteau {

extern "C" void couteau_tester_sheet_pdf(const TesterSheet& sheet, std::string& pdf) {
  CairoDocument document(DocumentKind::Pdf, sheet.widthMm, sheet.heightMm, sheet.title);
  cairo_t* cr = document.context();
  cairo_set_line_width(cr, 0.25);
  drawSheetMarks(cr, sheet.lines, sheet.texts);
  pdf = document.finish();
}

}  // namespace couteau
