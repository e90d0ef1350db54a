/*
 * Runs the command that shows a measured mirror as simulated test pictures. runSimulate checks the
 * options, has testToSimulate read and analyse the test, completes the request and calls simulate,
 * whose one result feeds each output. Files are written first; then the result goes out as JSON,
 * as a figure in the terminal, or as a plain report that a window may follow. defineSimulate binds
 * the options to the values that runSimulate reads. Exceptions end in one handler, which prints
 * the message and returns 2.
 */
#include "simulate.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <tuple>

#include "analysis_report.h"
#include "command_line.h"
#include "command_options.h"
#include "headless.h"
#include "language.h"
#include "named_tests.h"
#include "picture_window.h"
#include "report_text.h"
#include "simulate_values.h"
#include "simulation_report.h"
#include "terminal_figure.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The figure's pictures as the terminal lays them out, with the figure's texts about them.
TerminalFigure terminalFigureOf(const SimulationFigure& figure) {
  TerminalFigure shown{figure.columnHeadings, {}};
  for (const SimulationRow& row : figure.rows) {
    // The reference stays good while this row is filled, as rows grows again only on the next
    // turn.
    PictureRow& pictures = shown.rows.emplace_back(PictureRow{row.label, {}, {}});
    for (const SimulationPanel& panel : row.panels) {
      // The pictures are pointed to, not copied, so the simulation's figure must outlive the
      // TerminalFigure.
      pictures.pictures.push_back(&panel.picture);
      pictures.captions.push_back(panel.caption);
    }
  }
  return shown;
}

// The journal's test or the test file named (the journal's last test by default), its mirror
// from the analysis of `analyse`, named in the request as the pictures and the report name it.
MeasuredMirror testToSimulate(const SimulateValues& values,
                              const AnalysisOptions& options,
                              SimulationRequest& request) {
  // Left empty when no test is named, which readNamedTests takes as the journal's last test.
  std::vector<std::string> names;
  if (values.test) {
    names.push_back(*values.test);
  }
  std::vector<Measurement> tests;
  std::vector<TestHeading> headings;
  readNamedTests("simulate", names, values.journal, values.source, tests, headings);
  // Set before the analysis, because the message of a failure names the test from it.
  request.test = headings.front();
  Analysis analysis;
  try {
    analysis = analyse(tests, options);
  } catch (const AnalysisError& error) {
    // An analysis error does not say which test it concerns, so it is thrown again with the test's
    // name in front.
    throw std::invalid_argument(testNamed(request.test) + ": " + error.what());
  }
  request.heading = analysisHeading(analysis, headings);
  request.measuredName = measuredMirrorName(request.test);
  return measuredMirror(analysis);
}

int runSimulate(const SimulateValues& values) {
  try {
    // The kind decides which options make sense, so it is read first, and a wrong mix is refused
    // before the journal or a file is opened.
    const SimulationKind kind = simulationKindOf(values.kind);
    checkOptionsOfKind(values, kind);
    std::optional<TerminalGraphics> graphics;
    // Read whatever the output, so that a mistyped mode is reported as such before the option
    // itself may be refused below.
    if (values.graphics) {
      graphics = graphicsOption(*values.graphics);
    }
    // Refused before the report is printed, which it would follow.
    if (values.window) {
      std::string error;
      if (!pictureWindowCanOpen(error)) {
        throw std::invalid_argument(error);
      }
    }
    // A copy, since the values are const and the wavelength and obstruction are added to the
    // readings' options. The wavelength is 560 nm unless given.
    AnalysisOptions options = values.readings;
    options.wavelengthNm = values.wavelength ? wavelengthOption(*values.wavelength) : 560;
    if (values.obstruction) {
      options.obstructionMm = decimalOption("--obstruction", *values.obstruction);
    }
    SimulationRequest request;
    request.kind = kind;
    const MeasuredMirror mirror = testToSimulate(values, options, request);

    // Asked at once, answered while the pictures are worked out.
    std::unique_ptr<PictureTerminal> terminal;
    // The terminal is used when no page, window or JSON is asked for. open can return null, and
    // the plain report is printed then.
    if (!values.pages.any() && !values.window && !values.json) {
      terminal = PictureTerminal::open(graphics.value_or(TerminalGraphics::Auto));
    } else if (graphics) {
      throw std::invalid_argument(translated("--graphics is for the picture in the terminal"));
    }

    // Needs the mirror as well as the options, so it follows the analysis.
    fillRequest(values, mirror, options.wavelengthNm, request);
    Simulation simulation;
    try {
      simulation = simulate(mirror, request);
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(testNamed(request.test) + ": " + error.what());
    }

    // The pages come before any printing: if one cannot be drawn or written, the error is not
    // preceded by a report on standard output.
    writePages(values.pages,
               [&](DocumentKind documentKind) {
                 // The PNG holds the figure's own grey pixels.
                 if (documentKind == DocumentKind::Png) {
                   return encodeGreyPng(rasterOfSimulationFigure(simulation.figure));
                 }
                 return drawSimulationFigure(simulation.figure, documentKind);
               },
               {DocumentKind::Png, DocumentKind::Pdf, DocumentKind::Svg});
    // The object stands alone on standard output, so that a program can read it; the report is not
    // printed after it.
    if (values.json) {
      std::cout << simulation.json << "\n";
      return 0;
    }
    if (terminal) {
      // The raster is passed as a function and so is built only if showFigure calls for it. Both
      // it and the pictures refer to simulation, which lives until the call returns.
      showFigure(
          *terminal, terminalFigureOf(simulation.figure),
          [&simulation] { return rasterOfSimulationFigure(simulation.figure); }, simulation.report);
      return 0;
    }
    // Reached when pages or a window were asked for, or when no terminal could be opened for
    // pictures.
    for (const std::string& line : simulation.report) {
      std::cout << line << "\n";
    }
    if (values.window) {
      // Output to a file or a pipe is buffered; flushing puts the report out before the window
      // opens.
      std::cout.flush();
      std::string error;
      // The window's own status becomes the command's; a message in error is printed but does not
      // change it.
      const int status = showPictureWindow(rasterOfSimulationFigure(simulation.figure),
                                           simulation.figure.title, error);
      if (!error.empty()) {
        std::cerr << "couteau simulate: " << error << "\n";
      }
      return status;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "couteau simulate: " << error.what() << "\n";
    return 2;
  }
}

}  // namespace

// The options write into values after this function has returned, and the returned function shares
// its ownership to keep it alive until then.
std::function<int()> defineSimulate(CLI::App& command) {
  auto values = std::make_shared<SimulateValues>();
  command.add_option("KIND", values->kind, translated("foucault, ronchi, star or spot"))
      ->required()
      ->type_name("");
  command
      .add_option(
          "TEST", values->test,
          translated("a journal's test number or a test file (default: the journal's last test)"))
      ->type_name("");
  addJournalOption(command, values->journal);
  // The settings of the kinds, each a value of its own.
  const std::tuple<const char*, std::optional<std::string>&, std::string, const char*> settings[] =
      {
          {"--knife", values->knife,
           translated("foucault: the knife from the paraxial centre of curvature"), "MM"},
          {"--zone", values->zone,
           translated("foucault: the knife at the null of zone K (default: the middle zone)"), "K"},
          {"--side", values->side, translated("foucault: the knife from the left or the right"),
           "SIDE"},
          {"--slit", values->slit, translated("foucault: the slit's width (10)"), "UM"},
          {"--lpi", values->lpi, translated("ronchi: line pairs per inch of the grating (100)"),
           "N"},
          {"--lpmm", values->lpmm, translated("ronchi: line pairs per mm of the grating"), "N"},
          {"--offset", values->offset,
           translated("ronchi: the grating from the centre of curvature, negative inside"), "MM"},
          {"--defocus", values->defocus,
           translated("star: the rings this many waves inside and outside focus (4)"), "WAVES"},
          {"--wavelength", values->wavelength, translated("star, spot: lambda, 200 to 2000 (560)"),
           "NM"},
          {"--obstruction", values->obstruction,
           translated("the central obstruction's diameter, for the star and the spot"), "MM"},
      };
  // The const of the loop does not reach through the tuple's reference, so each option still
  // writes to its own field of values.
  for (const auto& [name, value, what, unit] : settings) {
    command.add_option(name, value, what)->type_name(unit);
  }
  addReadingsOptions(command, values->readings);
  addSourceOption(command, values->source);
  addFileOption(command, "--png", values->pages.png, translated("the picture as a PNG image"));
  addFileOption(command, "--pdf", values->pages.pdf, translated("the picture as a PDF page"));
  addFileOption(command, "--svg", values->pages.svg, translated("the picture as SVG"));
  command.add_flag("--alone", values->alone,
                   translated("the measured mirror alone, filling a square picture"));
  command.add_option("--size", values->size, translated("each picture's side in pixels (512)"))
      ->type_name("PX");
  command.add_flag("--window", values->window, translated("the picture in a window of its own"));
  command.add_flag("--json", values->json,
                   translated("star, spot: the figures as one JSON object"));
  command
      .add_option(
          "--graphics", values->graphics,
          translated("in the terminal: sixel, braille, or auto (sixel when the terminal has it)"))
      ->type_name("MODE");
  return [values] { return runSimulate(*values); };
}

}  // namespace couteau
