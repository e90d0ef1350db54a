/*
 * Gives the rest of the program its drawings without linking cairo into the caller. Each public
 * function looks up the matching extern "C" entry of the plots module by its symbol, passes it an
 * empty string or picture to fill by reference, and returns what was filled in. All of them go
 * through one template, so a module that cannot be loaded is reported the same way everywhere, as
 * a std::runtime_error.
 */
#include <stdexcept>
#include <string>

#include "analysis_figure.h"
#include "comparison_figure.h"
#include "history_figure.h"
#include "language.h"
#include "mask_drawing.h"
#include "module.h"
#include "sheet_drawing.h"
#include "simulation_figure.h"

namespace couteau {

namespace {

// The drawing's entry point in the plots module, which cairo comes with, loaded at the first
// drawing.
template <typename Entry>
Entry& plotsEntry(const char* symbol) {
  std::string error;
  // Entry comes from decltype of the entry's declaration, so the compiler checks the arguments,
  // but nothing checks the symbol's text against it. Both must name the same function.
  Entry* entry = moduleFunction<Entry>("plots", symbol, error);
  if (entry == nullptr) {
    // The loader's own reason goes into the message.
    throw std::runtime_error(translated("cannot load the drawings: {error}", {{"error", error}}));
  }
  return *entry;
}

}  // namespace

std::string maskPdf(const MaskSheet& sheet) {
  std::string pdf;
  plotsEntry<decltype(couteau_mask_pdf)>("couteau_mask_pdf")(sheet, pdf);
  return pdf;
}

std::string testerSheetPdf(const TesterSheet& sheet) {
  std::string pdf;
  plotsEntry<decltype(couteau_tester_sheet_pdf)>("couteau_tester_sheet_pdf")(sheet, pdf);
  return pdf;
}

std::string drawAnalysisFigure(const AnalysisFigure& figure, DocumentKind kind) {
  std::string bytes;
  plotsEntry<decltype(couteau_draw_analysis_figure)>("couteau_draw_analysis_figure")(figure, kind,
                                                                                     bytes);
  return bytes;
}

std::string drawComparisonFigure(const ComparisonFigure& figure, DocumentKind kind) {
  std::string bytes;
  plotsEntry<decltype(couteau_draw_comparison_figure)>("couteau_draw_comparison_figure")(
      figure, kind, bytes);
  return bytes;
}

std::string drawHistoryFigure(const HistoryFigure& figure, DocumentKind kind) {
  std::string bytes;
  plotsEntry<decltype(couteau_draw_history_figure)>("couteau_draw_history_figure")(figure, kind,
                                                                                   bytes);
  return bytes;
}

std::string drawSimulationFigure(const SimulationFigure& figure, DocumentKind kind) {
  std::string bytes;
  plotsEntry<decltype(couteau_draw_simulation_figure)>("couteau_draw_simulation_figure")(
      figure, kind, bytes);
  return bytes;
}

// Takes no DocumentKind, since the result is pixels and not a file's bytes.
GreyPicture rasterOfSimulationFigure(const SimulationFigure& figure) {
  GreyPicture raster;
  plotsEntry<decltype(couteau_raster_simulation_figure)>("couteau_raster_simulation_figure")(
      figure, raster);
  return raster;
}

}  // namespace couteau
