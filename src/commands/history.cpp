/*
 * Lists the journal's tests, all of them or those of one mirror, as a table, JSON or CSV, and can
 * first draw one mirror's tests against their dates. The options are checked before the journal is
 * opened, each with its own message and status 2. The journal is then read through again for each
 * output, one test at a time, and ofMirror decides for both the plot and the listing which tests
 * belong.
 */
#include "history.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_options.h"
#include "history_plot.h"
#include "history_report.h"
#include "journal.h"
#include "journal_file.h"
#include "language.h"
#include "nearest_float.h"
#include "whole_file.h"

namespace couteau {

// Splits at the first slash, so "200/2000" gives 200 and 2000. A second slash falls into the
// radius part and is refused there, as are "200/" and "/2000" for their empty part.
std::optional<MirrorSize> parseMirrorSize(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    return std::nullopt;
  }
  const auto number = [](const std::string& part) -> std::optional<float> {
    // Letting only digits and points through keeps signs, blanks, exponents and words such as
    // "inf" from reaching the conversion.
    if (part.empty() || part.find_first_not_of("0123456789.") != std::string::npos) {
      return std::nullopt;
    }
    const float value = nearestFloat(part);
    // Zero is refused, and so is a string of digits too large for a float, should it convert to
    // infinity.
    return value > 0 && std::isfinite(value) ? std::optional(value) : std::nullopt;
  };
  const std::optional<float> diameter = number(text.substr(0, slash));
  const std::optional<float> radius = number(text.substr(slash + 1));
  if (!diameter || !radius) {
    return std::nullopt;
  }
  return MirrorSize{*diameter, *radius};
}

namespace {

// The mirror of a test, in the floats --mirror is read in.
MirrorSize mirrorOf(const JournalTest& test) {
  // A test file's figures are doubles. Narrowing them matters for the exact comparison in
  // ofMirror: 203.2 as a double differs from 203.2 as a float, so unnarrowed it would not match
  // --mirror 203.2/1600.
  if (test.measured) {
    return {static_cast<float>(test.measured->diameterMm),
            static_cast<float>(test.measured->radiusMm)};
  }
  return {test.record.diameter, test.record.radius};
}

// Without a mirror every test passes. With one, both figures must be equal, with no tolerance:
// 200/2000 and 200/2001 are two mirrors.
bool ofMirror(const JournalTest& test, const std::optional<MirrorSize>& mirror) {
  const MirrorSize tested = mirrorOf(test);
  return !mirror || (tested.diameter == mirror->diameter && tested.radius == mirror->radius);
}

// The tests of one mirror against their dates, drawn into the file; only the points drawn are
// held. False when the journal holds no test of the mirror; throws when the file cannot be
// drawn or written.
bool plotHistory(const JournalReader& reader,
                 const MirrorSize& mirror,
                 const std::string& file,
                 const AnalysisOptions& options) {
  std::vector<HistoryPoint> points;
  // Kept apart from the points because a test of the mirror may give no point. Such a mirror still
  // gets its figure, if an empty one; only a mirror without any test returns false.
  bool any = false;
  reader.forEachTest([&](const JournalTest& test) {
    if (ofMirror(test, mirror)) {
      any = true;
      if (const std::optional<HistoryPoint> point = historyPoint(test, options)) {
        points.push_back(*point);
      }
    }
  });
  if (!any) {
    return false;
  }
  const HistoryFigure figure = historyFigure(mirror.diameter, mirror.radius, std::move(points));
  // The ending picks the format: "history.png" gives PNG, "history.svg" SVG, and any other name
  // PDF. The drawing is complete before the file is written.
  writeWholeFile(file, drawHistoryFigure(figure, documentKindOf(file)));
  return true;
}

}  // namespace

std::function<int()> defineHistory(CLI::App& command) {
  struct Values {
    std::optional<std::string> journal;
    std::optional<std::string> mirror;
    bool json = false;
    bool csv = false;
    std::optional<std::string> plot;
    AnalysisOptions readings;  // --median and --drop-outliers
  };
  // Shared between the options, which write into it during parsing, and the returned function,
  // which reads it afterwards.
  auto values = std::make_shared<Values>();
  addJournalOption(command, values->journal);
  command
      .add_option(
          "--mirror", values->mirror,
          translated("only the tests of the mirror of diameter D and radius of curvature R, in mm"))
      ->type_name("D/R");
  command.add_flag("--json", values->json, translated("the tests as a JSON array, for scripts"));
  command.add_flag("--csv", values->csv,
                   translated("the table's figures as CSV, for a spreadsheet"));
  command
      .add_option("--plot", values->plot,
                  translated("precision, RMS and correction of one mirror's tests against their "
                             "dates (the mirror of the last test unless --mirror), as PDF, or "
                             "PNG or SVG by the name's ending"))
      ->type_name("FILE");
  addReadingsOptions(command, values->readings);
  return [values] {
    std::optional<MirrorSize> mirror;
    if (values->mirror) {
      mirror = parseMirrorSize(*values->mirror);
      // Parsing gives no reason for a refusal, so the message shows the text as typed beside a
      // valid example.
      if (!mirror) {
        std::cerr << "couteau: "
                  << translated(
                         "--mirror {value}: not a diameter and a radius in mm (for "
                         "example 200/2000)",
                         {{"value", *values->mirror}})
                  << "\n";
        return 2;
      }
    }
    if (values->json && values->csv) {
      std::cerr << "couteau: " << translated("--json and --csv: give one of them") << "\n";
      return 2;
    }
    const std::optional<std::filesystem::path> path = journalPathOf(values->journal);
    if (!path) {
      std::cerr << "couteau: "
                << translated(
                       "no journal to read: neither XDG_DATA_HOME nor HOME names an "
                       "absolute folder")
                << "\n";
      return 2;
    }
    try {
      // Read through once before anything is written, so that a bad line is told alone.
      const JournalReader reader(*path);
      // Sent to standard error, which keeps JSON or CSV on standard output readable by a script.
      for (const std::string& warning : reader.warnings()) {
        std::cerr << "couteau: " << warning << "\n";
      }
      if (values->plot) {
        // A plot is of one mirror: without --mirror, the last test's.
        if (!mirror && reader.lastTest()) {
          // The mirror chosen here stays set, so the listing below is narrowed to it as well.
          mirror = mirrorOf(*reader.lastTest());
        }
        // The mirror is still unset only when the journal holds no test; testing that first keeps
        // it from being dereferenced. A mirror named by --mirror but absent from the journal ends
        // in the same message.
        if (!mirror || !plotHistory(reader, *mirror, *values->plot, values->readings)) {
          std::cerr << "couteau: "
                    << translated("no test to plot in {file}", {{"file", path->string()}}) << "\n";
          return 2;
        }
      }
      // Both flags together were refused above, so the order of these choices decides nothing.
      HistoryOutput output(std::cout,
                           values->json  ? HistoryFormat::Json
                           : values->csv ? HistoryFormat::Csv
                                         : HistoryFormat::Table,
                           values->readings);
      reader.forEachTest([&](const JournalTest& test) {
        if (ofMirror(test, mirror)) {
          output.add(test);
        }
      });
      // Called once after the last test, and also when no test matched.
      output.finish();
    } catch (const std::exception& error) {
      std::cerr << "couteau: " << error.what() << "\n";
      return 2;
    }
    return 0;
  };
}

}  // namespace couteau
