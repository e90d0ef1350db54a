#pragma once

#include <string>
#include <vector>

namespace couteau {

// A point on the mask's sheet, in mm from its top-left corner, y downwards.
struct SheetPoint {
  double xMm;
  double yMm;
};

struct SheetLine {
  SheetPoint from;
  SheetPoint to;
};

struct SheetText {
  SheetPoint at;  // the middle of the baseline, or its left or right end as align says
  double sizeMm;
  std::string text;  // UTF-8
  int align = 0;     // -1, 0 or 1, as drawText takes it
};

// One printed page: the part of the sheet it shows, and its own marks and caption.
struct SheetPage {
  double widthMm;
  double heightMm;
  SheetPoint origin;  // the sheet's point at the page's top-left corner
  double marginMm;    // the sheet is drawn no nearer the page's edges, where printers do not reach
  std::vector<SheetPoint> alignmentMarks;
  std::string caption;  // empty on a single page
};

struct MaskSheet {
  SheetPoint centre;
  double mirrorRadiusMm;
  std::vector<std::vector<SheetPoint>> openings;  // closed outlines, to be cut out
  std::vector<SheetLine> lines;                   // centre cross, scale bar and its ticks
  std::vector<SheetText> texts;
  std::vector<SheetPage> pages;
  std::string title;
};

// The sheet as a PDF document, drawn at 100 %; throws std::runtime_error when cairo fails.
std::string maskPdf(const MaskSheet& sheet);

// maskPdf in the plots module.
extern "C" void couteau_mask_pdf(const MaskSheet& sheet, std::string& pdf);

}  // namespace couteau
