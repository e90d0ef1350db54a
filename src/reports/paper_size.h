#pragma once

#include <string>

namespace couteau {

// A sheet of paper a page is printed on.
struct PaperSize {
  std::string name;  // as the commands print it: "A4"
  double widthMm;
  double heightMm;
};
inline const PaperSize kA4{"A4", 210, 297};
inline const PaperSize kA3{"A3", 297, 420};
inline const PaperSize kLetter{"Letter", 215.9, 279.4};

}  // namespace couteau
