#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paper.h"

namespace couteau {

// One printing pass as it stands on paper: its lines in code page 437, from the first one
// the pass printed on.
using PaperPage = std::vector<std::string>;

// The paper of the printing pass under way, taken as a page when the pass ends.
class PassPaper {
 public:
  void feed(std::uint8_t byte);
  bool empty() const { return !fed_; }
  // The page, without the empty line the paper stands at after the last line end; the paper
  // starts afresh.
  PaperPage take();

 private:
  Paper paper_;
  bool fed_ = false;
};

// The pages as one PDF document, one sheet per page, the paper's 80 columns laid out in a
// monospace font.
std::string renderPdf(const std::vector<PaperPage>& pages);

// The PDF module's entry point: renderPdf's document appended to pdf, false when the PDF
// library fails.
extern "C" bool couteau_render_pdf(const std::vector<PaperPage>& pages, std::string& pdf);

}  // namespace couteau
