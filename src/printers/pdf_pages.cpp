/*
 * Turns a printer's bytes into pages and pages into a PDF, through a module loaded on demand.
 * PassPaper collects one pass at a time, renderPdf makes the document, and printerModuleLoads can
 * tell beforehand whether that module is there.
 */
#include "pdf_pages.h"

#include <iostream>

#include "language.h"
#include "module.h"
#include "printer.h"
#include "printer_sinks.h"

namespace couteau {

namespace {

std::size_t renderedCount = 0;

auto* pdfRenderer(std::string& error) {
  return moduleFunction<decltype(couteau_render_pdf)>("pdf", "couteau_render_pdf", error);
}

}  // namespace

void PassPaper::feed(std::uint8_t byte) {
  paper_.feed(byte);
  fed_ = true;
}

PaperPage PassPaper::take() {
  PaperPage page = paper_.lines();
  // A line feed at the end leaves an empty last line, which is dropped; a page of one empty line
  // stays.
  if (page.size() > 1 && page.back().empty()) {
    page.pop_back();
  }
  // Fresh paper, so the next pass does not repeat these lines.
  paper_ = Paper{};
  fed_ = false;
  return page;
}

// The PDF library is loaded only when a PDF is written.
std::string renderPdf(const std::vector<PaperPage>& pages) {
  std::string error;
  auto* render = pdfRenderer(error);
  std::string pdf;
  // The loader's reason is not passed on here; printerModuleLoads is what prints it.
  if (render == nullptr || !render(pages, pdf)) {
    throw PrinterError{PrinterFault::OtherFault};
  }
  renderedCount += pages.size();
  return pdf;
}

bool printerModuleLoads(const PrinterDestination& destination) {
  using Kind = PrinterDestination::Kind;
  // Other kinds need no PDF, so nothing is loaded for them.
  if (destination.kind != Kind::Pdf && destination.kind != Kind::Queue) {
    return true;
  }
  std::string error;
  if (pdfRenderer(error) != nullptr) {
    return true;
  }
  const std::string named = destination.kind == Kind::Pdf ? "pdf:" + destination.target
                            : destination.target.empty()  ? std::string("lp")
                                                          : "lp:" + destination.target;
  // TRANSLATORS: {printer} is the destination of --printer (pdf:FILE, lp), {problem} what stops
  // the pages from being made.
  std::cerr << "couteau: "
            << translated("cannot print to {printer}: {problem}",
                          {{"printer", named}, {"problem", error}})
            << "\n";
  return false;
}

std::size_t pdfPagesRendered() {
  return renderedCount;
}

}  // namespace couteau
