/*
 * Runs the command that prints a blank sheet for a mirror's test. defineSheet binds the options to
 * a SheetValues and returns the function to call once the line is parsed. runSheet has mirrorOf
 * turn those texts into a checked Measurement, writes the sheet as a PDF and then prints it as
 * text. Errors on the way are thrown, and one handler reports them and gives status 2.
 */
#include "sheet.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_options.h"
#include "language.h"
#include "mask.h"
#include "mask_report.h"
#include "sheet_report.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The values stay as typed until the command runs; an empty optional means that the option was not
// given. pdf is optional in type alone, as the command requires it.
struct SheetValues {
  std::string diameter;
  std::string radius;
  std::optional<std::string> zones;
  std::optional<std::string> radii;
  std::optional<std::string> edges;
  std::optional<std::string> source;
  std::optional<std::string> target;
  std::optional<std::string> series;
  std::optional<std::string> units;
  std::optional<std::string> paper;
  std::optional<std::string> pdf;
};

// The mirror and its zones as the options give them, every length in mm.
Measurement mirrorOf(const SheetValues& values) {
  Measurement mirror;
  // The unit comes first, since the scale for the lengths below is read from the mirror.
  if (values.units) {
    const std::optional<LengthUnit> unit = kindNamed(*values.units, kUnits, unitName);
    if (!unit) {
      throw std::invalid_argument(
          translated("--units {units}: mm or in", {{"units", *values.units}}));
    }
    mirror.unit = *unit;
  }
  // With --units in, a diameter of 8 becomes 203.2 mm. The conic constant is not a length and is
  // left unscaled.
  const double scale = unitMm(mirror);
  mirror.diameterMm = scale * decimalOption("--diameter", values.diameter);
  mirror.radiusMm = scale * decimalOption("--radius", values.radius);
  if (values.source) {
    mirror.source = sourceOption(*values.source);
  }
  if (values.target) {
    mirror.targetConic = decimalOption("--target", *values.target);
  }
  if ((values.zones ? 1 : 0) + (values.radii ? 1 : 0) + (values.edges ? 1 : 0) > 1) {
    throw std::invalid_argument(
        translated("--zones, --radii and --edges each give the zones: give one"));
  }
  // Written as a negation so that a NaN is refused too, and placed before the zones, whose edges
  // can be worked out from the diameter.
  if (!(mirror.diameterMm > 0)) {
    throw std::invalid_argument(translated("--diameter must be a length greater than 0"));
  }
  // Holds edges worked out from the diameter; it stays empty when the zones themselves are given,
  // as those go straight into zonesMm.
  std::vector<double> outer;
  if (values.zones) {
    outer = equalAreaEdges(mirror.diameterMm, zonesOption(*values.zones));
  } else if (values.radii || values.edges) {
    // With --edges the form keeps the default of a Measurement.
    if (values.radii) {
      mirror.zoneForm = ZoneForm::Radii;
    }
    mirror.zonesMm = decimalListOption(values.radii ? "--radii" : "--edges",
                                       values.radii ? *values.radii : *values.edges);
    for (double& value : mirror.zonesMm) {
      value *= scale;
    }
  } else {
    outer = defaultMaskEdges(mirror.diameterMm);
  }
  // The centre is put before the outer edges, so that N zones have N + 1 edges: 50, 71, 87, 100
  // become 0, 50, 71, 87, 100. They come from a diameter already in mm and are not scaled again.
  if (!outer.empty()) {
    mirror.zonesMm = {0};
    mirror.zonesMm.insert(mirror.zonesMm.end(), outer.begin(), outer.end());
  }
  // Checked as a test of one series would be, with the options' names.
  mirror.readingsMm = {std::vector<double>(static_cast<std::size_t>(mirror.zoneCount()), 0.0)};
  if (const std::optional<MeasurementProblem> problem = measurementProblem(mirror)) {
    throw std::invalid_argument("--" + problemText(*problem));
  }
  return mirror;
}

int runSheet(const SheetValues& values) {
  try {
    const Measurement mirror = mirrorOf(values);
    int series = 2;
    if (values.series) {
      // An empty result means the text is not a whole number, which is refused by showing it as
      // typed.
      const std::optional<int> count = readWholeNumber(*values.series);
      if (!count) {
        throw std::invalid_argument(
            translated("--series {series}: a whole number", {{"series", *values.series}}));
      }
      series = *count;
    }
    const PaperSize paper = values.paper ? paperOption(*values.paper) : kA4;
    // The file is written before anything is printed, so a failure there leaves standard output
    // empty. The sheet and the text are built from the same three values and agree.
    writeWholeFile(*values.pdf, testerSheetPdf(testerSheet(mirror, series, paper)));
    std::cout << sheetText(mirror, series, paper);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "couteau sheet: " << error.what() << "\n";
    return 2;
  }
}

}  // namespace

// The options keep references into values and are filled after this function has returned. The
// returned function shares ownership of it, so it must be kept until the command line is parsed.
std::function<int()> defineSheet(CLI::App& command) {
  auto values = std::make_shared<SheetValues>();
  command.add_option("--diameter", values->diameter, translated("the mirror's diameter"))
      ->type_name("D")
      ->required();
  command.add_option("--radius", values->radius, translated("its radius of curvature"))
      ->type_name("R")
      ->required();
  addZonesOption(command, values->zones);
  command
      .add_option("--radii", values->radii,
                  translated("one radius per zone (pins), from the centre"))
      ->type_name("R1,R2,...");
  command
      .add_option(
          "--edges", values->edges,
          translated("the N + 1 edges of contiguous zones (a Couder mask), from the centre"))
      ->type_name("E0,E1,...");
  command
      .add_option(
          "--source", values->source,
          translated("fixed (default) or moving: the source stays, or moves with the knife"))
      ->type_name("KIND");
  command.add_option("--target", values->target, translated("the conic constant aimed at (-1)"))
      ->type_name("K");
  command
      .add_option("--series", values->series,
                  translated("blank cells per zone, one per series (2)"))
      ->type_name("S");
  command
      .add_option("--units", values->units,
                  translated("mm (default) or in: of every length, given or printed"))
      ->type_name("UNIT");
  command.add_option("--paper", values->paper, translated("a4 (the default), a3 or letter"))
      ->type_name("SIZE");
  // Required, since runSheet reads the path without testing it.
  addFileOption(command, "--pdf", values->pdf, translated("the sheet as a PDF to print"))
      ->required();
  return [values] { return runSheet(*values); };
}

}  // namespace couteau
