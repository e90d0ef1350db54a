/*
 * Makes a printable mask for a mirror: the zones' outer edge radii are settled first, then laid
 * out on the paper, written as a PDF and listed on standard output. The edges come from exactly
 * one of three places, a number of zones, radii typed by the user or the program's own proposal
 * for the diameter. Lengths are in mm.
 */
#include "mask.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "command_options.h"
#include "entry.h"
#include "language.h"
#include "mask_report.h"
#include "mirror_record.h"
#include "whole_file.h"

namespace couteau {

std::vector<double> defaultMaskEdges(double diameterMm) {
  // The entry's own choice, made on a record of that diameter.
  MirrorTest test;
  test.diameter = static_cast<float>(diameterMm);
  defaultZoneSet(test);
  std::vector<double> edges;
  // Starts at 1, so hx[0] is left out and each zone gives one edge, its outer one: with 4 zones,
  // hx[1] to hx[4].
  for (int i = 1; i <= indexOf(test.zoneCount); ++i) {
    // The record's last edge is the mirror's, but for the rounding of its float figures,
    // which may put it a hair beyond (203.2 mm scaled from 200 mm gives 101.600006).
    edges.push_back(std::min<double>(test.zoneTable.hx[i], diameterMm / 2));
  }
  return edges;
}

std::function<int()> defineMask(CLI::App& command) {
  struct Values {
    std::string diameter;
    std::optional<std::string> zones;
    std::optional<std::string> radii;
    std::optional<std::string> paper;
    std::optional<std::string> pdf;
  };
  auto values = std::make_shared<Values>();
  command.add_option("--diameter", values->diameter, translated("the mirror's diameter"))
      ->type_name("MM")
      ->required();
  addZonesOption(command, values->zones);
  command
      .add_option("--radii", values->radii,
                  translated("the zones' outer edge radii, from the centre"))
      ->type_name("R1,R2,...");
  command
      .add_option("--paper", values->paper,
                  translated("a4 (the default), a3 or letter: a mask larger than a page is "
                             "tiled on overlapping pages"))
      ->type_name("SIZE");
  // Being required, the option is set whenever the returned function runs after a successful
  // parse, which is what allows the PDF's name to be dereferenced there without a test.
  addFileOption(command, "--pdf", values->pdf, translated("the mask as a PDF to print at 100 %"))
      ->required();
  return [values] {
    try {
      const double diameter = decimalOption("--diameter", values->diameter);
      // Written as a negation so that a NaN would be refused along with zero and negative numbers.
      if (!(diameter > 0)) {
        throw std::invalid_argument(translated("--diameter must be a positive number of mm"));
      }
      std::vector<double> edges;
      // Refused instead of letting one win silently, since the branches below would take --zones
      // and ignore --radii.
      if (values->zones && values->radii) {
        throw std::invalid_argument(
            translated("--zones and --radii both give the zones; give one"));
      }
      if (values->zones) {
        edges = equalAreaEdges(diameter, zonesOption(*values->zones));
      } else if (values->radii) {
        edges = decimalListOption("--radii", *values->radii);
      } else {
        edges = defaultMaskEdges(diameter);
      }
      const PaperSize paper = values->paper ? paperOption(*values->paper) : kA4;
      const MaskSheet sheet = maskSheet(diameter, edges, paper);
      // The layout and the PDF are complete before the file is written, and the radii are printed
      // only once it has been, so a failure prints no radii.
      writeWholeFile(*values->pdf, maskPdf(sheet));
      std::cout << maskRadiiText(edges, sheet, paper);
      return 0;
    } catch (const std::exception& error) {
      std::cerr << "couteau mask: " << error.what() << "\n";
      return 2;
    }
  };
}

}  // namespace couteau
