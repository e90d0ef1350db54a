#pragma once

#include <string>
#include <vector>

#include "mask_drawing.h"

namespace couteau {

// A page to print and fill in by hand, laid out in mm from its top-left corner.
struct TesterSheet {
  std::string title;
  double widthMm;
  double heightMm;
  std::vector<SheetLine> lines;  // the table's rules and the lines to write on
  std::vector<SheetText> texts;
};

// The page as a one-page PDF, drawn at 100 %; throws std::runtime_error when cairo fails.
std::string testerSheetPdf(const TesterSheet& sheet);

// testerSheetPdf in the plots module.
extern "C" void couteau_tester_sheet_pdf(const TesterSheet& sheet, std::string& pdf);

}  // namespace couteau
