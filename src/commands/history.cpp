#include "history.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "command_options.h"
#include "cp437.h"
#include "history_plot.h"
#include "journal.h"
#include "journal_file.h"
#include "nearest_float.h"
#include "results_screens.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The precision of the test's best parabola, as the summary shows it.
std::string bestPrecision(const MirrorTest& record) {
  // The record comes from a file: a best parabola out of 1 to 4 has no precision.
  const int best =
      record.bestParabola >= 1 && record.bestParabola <= 4 ? indexOf(record.bestParabola) : 0;
  return utf8(precisionText(record.lambdaRatio[best], "###.# x Lambda"));
}

// The shortest decimal that reads back to the float, so that 10.15 shows as 10.15.
std::string shortest(float value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// Right-aligned in `width` columns of a UTF-8 text.
std::string right(const std::string& text, std::size_t width) {
  std::size_t columns = 0;
  for (std::string_view rest = text; !rest.empty(); ++columns) {
    rest.remove_prefix(decodeUtf8(rest).length);
  }
  return std::string(width > columns ? width - columns : 0, ' ') + text;
}

}  // namespace

std::optional<MirrorSize> parseMirrorSize(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    return std::nullopt;
  }
  const auto number = [](const std::string& part) -> std::optional<float> {
    if (part.empty() || part.find_first_not_of("0123456789.") != std::string::npos) {
      return std::nullopt;
    }
    const float value = nearestFloat(part);
    return value > 0 && std::isfinite(value) ? std::optional(value) : std::nullopt;
  };
  const std::optional<float> diameter = number(text.substr(0, slash));
  const std::optional<float> radius = number(text.substr(slash + 1));
  if (!diameter || !radius) {
    return std::nullopt;
  }
  return MirrorSize{*diameter, *radius};
}

HistoryOutput::HistoryOutput(std::ostream& out, bool json) : out_(out), json_(json) {
  if (!json_) {
    out_ << "  N°  Date et heure     Diamètre    Rayon  Zones  Parabole  Précision       Réf. "
            "client\n";
  }
}

void HistoryOutput::add(const JournalTest& test) {
  if (json_) {
    nlohmann::ordered_json entry = testJson(test);
    entry["precision"] = bestPrecision(test.record);
    // As an element of an array indented by two: JSON texts hold no line end of their own.
    std::string text = "  " + entry.dump(2);
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', end + 3)) {
      text.insert(end + 1, "  ");
    }
    out_ << (first_ ? "[\n" : ",\n") << text;
    first_ = false;
    return;
  }
  std::string date = test.date.substr(0, 16);
  if (date.size() > 10) {
    date[10] = ' ';
  }
  const MirrorTest& record = test.record;
  std::string line = right(std::to_string(test.number), 4) + "  " + date +
                     right(shortest(record.diameter), 11) + right(shortest(record.radius), 9) +
                     right(shortest(record.zoneCount), 7) +
                     right(shortest(record.bestParabola), 10) + "  ";
  const std::string precision = bestPrecision(record);
  line += precision + std::string(precision.size() < 16 ? 16 - precision.size() : 0, ' ') +
          utf8(test.clientRef);
  line.erase(line.find_last_not_of(' ') + 1);
  out_ << line << "\n";
}

void HistoryOutput::finish() {
  if (json_) {
    out_ << (first_ ? "[]\n" : "\n]\n");
  }
}

namespace {

std::string historyOf(std::span<const JournalTest> tests, bool json) {
  std::ostringstream out;
  HistoryOutput output(out, json);
  for (const JournalTest& test : tests) {
    output.add(test);
  }
  output.finish();
  return out.str();
}

bool ofMirror(const JournalTest& test, const std::optional<MirrorSize>& mirror) {
  return !mirror ||
         (test.record.diameter == mirror->diameter && test.record.radius == mirror->radius);
}

// The tests of one mirror against their dates, drawn into the file; only the points drawn are
// held. False when the journal holds no test of the mirror; throws when the file cannot be
// drawn or written.
bool plotHistory(const JournalReader& reader, const MirrorSize& mirror, const std::string& file) {
  std::vector<HistoryPoint> points;
  bool any = false;
  reader.forEachTest([&](const JournalTest& test) {
    if (ofMirror(test, mirror)) {
      any = true;
      if (const std::optional<HistoryPoint> point = historyPoint(test)) {
        points.push_back(*point);
      }
    }
  });
  if (!any) {
    return false;
  }
  const HistoryFigure figure = historyFigure(mirror.diameter, mirror.radius, std::move(points));
  writeWholeFile(file, drawHistoryFigure(figure, documentKindOf(file)));
  return true;
}

}  // namespace

std::string historyTable(std::span<const JournalTest> tests) {
  return historyOf(tests, false);
}

std::string historyJson(std::span<const JournalTest> tests) {
  return historyOf(tests, true);
}

std::function<int()> defineHistory(CLI::App& command) {
  struct Values {
    std::optional<std::string> journal;
    std::optional<std::string> mirror;
    bool json = false;
    std::optional<std::string> plot;
  };
  auto values = std::make_shared<Values>();
  addJournalOption(command, values->journal);
  command
      .add_option("--mirror", values->mirror,
                  "only the tests of the mirror of diameter D and radius of curvature R, in mm")
      ->type_name("D/R");
  command.add_flag("--json", values->json, "the tests as a JSON array, for scripts");
  command
      .add_option("--plot", values->plot,
                  "precision, RMS and correction of one mirror's tests against their dates "
                  "(the mirror of the last test unless --mirror), as PDF, or PNG or SVG by the "
                  "name's ending")
      ->type_name("FILE");
  return [values] {
    std::optional<MirrorSize> mirror;
    if (values->mirror) {
      mirror = parseMirrorSize(*values->mirror);
      if (!mirror) {
        std::cerr << "couteau: --mirror " << *values->mirror
                  << ": not a diameter and a radius in mm (for example 200/2000)\n";
        return 2;
      }
    }
    const std::optional<std::filesystem::path> path = journalPathOf(values->journal);
    if (!path) {
      std::cerr << "couteau: no journal to read: neither XDG_DATA_HOME nor HOME names an "
                   "absolute folder\n";
      return 2;
    }
    try {
      // Read through once before anything is written, so that a bad line is told alone.
      const JournalReader reader(*path);
      for (const std::string& warning : reader.warnings()) {
        std::cerr << "couteau: " << warning << "\n";
      }
      if (values->plot) {
        // A plot is of one mirror: without --mirror, the last test's.
        if (!mirror && reader.lastTest()) {
          mirror = MirrorSize{reader.lastTest()->record.diameter, reader.lastTest()->record.radius};
        }
        if (!mirror || !plotHistory(reader, *mirror, *values->plot)) {
          std::cerr << "couteau: no test to plot in " << path->string() << "\n";
          return 2;
        }
      }
      HistoryOutput output(std::cout, values->json);
      reader.forEachTest([&](const JournalTest& test) {
        if (ofMirror(test, mirror)) {
          output.add(test);
        }
      });
      output.finish();
    } catch (const std::exception& error) {
      std::cerr << "couteau: " << error.what() << "\n";
      return 2;
    }
    return 0;
  };
}

}  // namespace couteau
