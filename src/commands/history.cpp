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
#include "language.h"
#include "nearest_float.h"
#include "report_text.h"
#include "results_screens.h"
#include "text_columns.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The best parabola of a record, from 1 to 4; 0 when it holds none.
int bestOf(const MirrorTest& record) {
  // The record comes from a file: a best parabola out of 1 to 4 has no precision.
  return record.bestParabola >= 1 && record.bestParabola <= 4 ? indexOf(record.bestParabola) : 0;
}

// The precision of the test's best parabola, as the summary shows it.
std::string bestPrecision(const MirrorTest& record) {
  return utf8(precisionText(record.lambdaRatio[bestOf(record)], "###.# x Lambda"));
}

// The shortest decimal that reads back to the number, so that 10.15 shows as 10.15.
template <typename Number>
std::string shortest(Number value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// A test file's length in mm: twelve digits, which the inches it may be written in leave
// whole (8 in is 203.2 mm, not 203.19999999999999).
std::string fileLengthMm(double value) {
  std::array<char, 32> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 12)
          .ptr;
  return std::string(text.data(), end);
}

}  // namespace

// The table's columns, in their order, each as wide as its figures are in French and as its
// heading needs: a heading of another language widens its column, never a figure. Named for
// the history alone: the reports' table has a column type of its own.
enum HistoryColumn {
  kNumber,
  kDate,
  kDiameter,
  kRadius,
  kZones,
  kParabola,
  kPrecision,
  kReference,
  kSeries,
  kSource,
  kTarget,
  kColumns
};

struct HistoryColumns {
  std::array<std::string, kColumns> headings;
  std::array<std::size_t, kColumns> widths{};
};

namespace {

// Right-aligned in `width` columns of a UTF-8 text.
std::string right(const std::string& text, std::size_t width) {
  const std::size_t columns = displayWidth(text);
  return std::string(width > columns ? width - columns : 0, ' ') + text;
}

// Left-aligned in `width` columns; a longer text pushes what follows.
std::string left(const std::string& text, std::size_t width) {
  const std::size_t columns = displayWidth(text);
  return text + std::string(width > columns ? width - columns : 0, ' ');
}

// At most `width` columns of a text, its end cut to "…" when it is longer.
std::string clipped(const std::string& text, std::size_t width) {
  if (displayWidth(text) <= width) {
    return text;
  }
  std::string_view rest = text;
  std::size_t kept = 0;
  while (!rest.empty()) {
    const Utf8Step step = decodeUtf8(rest);
    const std::size_t columns = displayWidth(rest.substr(0, step.length));
    if (kept + columns + 1 > width) {
      break;
    }
    kept += columns;
    rest.remove_prefix(step.length);
  }
  return text.substr(0, text.size() - rest.size()) + "…";
}

// What the table and the CSV list of a test, of either kind, each figure as a text.
struct Listed {
  bool measured = false;  // added from a test file
  std::string diameterMm;
  std::string radiusMm;
  std::string zones;
  std::string bestParabola;  // none for a test file, which has no bulletin of its own
  std::string precision;     // as the summary shows it
  std::string lambdaRatio;   // the precision's x of Lambda/x
  std::string reference;     // printable UTF-8
  std::size_t series = 2;
  Source source = Source::Fixed;
  double targetConic = -1;
};

Listed listed(const JournalTest& test) {
  Listed shown;
  shown.reference = printableText(referenceOf(test));
  if (const std::optional<Measurement>& measured = test.measured) {
    shown.measured = true;
    shown.diameterMm = fileLengthMm(measured->diameterMm);
    shown.radiusMm = fileLengthMm(measured->radiusMm);
    shown.zones = std::to_string(measured->zoneCount());
    shown.series = measured->readingsMm.size();
    shown.source = measured->source;
    shown.targetConic = measured->targetConic;
    return shown;
  }
  const MirrorTest& record = test.record;
  shown.diameterMm = shortest(record.diameter);
  shown.radiusMm = shortest(record.radius);
  shown.zones = shortest(record.zoneCount);
  shown.bestParabola = shortest(record.bestParabola);
  shown.precision = bestPrecision(record);
  if (const int best = bestOf(record); best != 0 && !(record.lambdaRatio[best] <= 0)) {
    shown.lambdaRatio = shortest(record.lambdaRatio[best]);
  }
  return shown;
}

// The source of a test file as the table names it.
std::string sourceWord(Source source) {
  // TRANSLATORS: the source of a test in the history table, in its column "Source".
  return source == Source::Moving ? translated("mobile") : translated("fixe");
}

HistoryColumns columnLayout() {
  struct Column {
    std::string heading;
    std::size_t leastWidth;
    // The spaces its width keeps beside its heading, where no gap of its own parts it from the
    // column before or after.
    std::size_t room;
  };
  // TRANSLATORS: the headings of the history table, each over its column: a longer heading
  // widens its column.
  const std::array<Column, kColumns> columns{{{translated("N°"), 4, 0},
                                              {translated("Date et heure"), 16, 2},
                                              {translated("Diamètre"), 11, 2},
                                              {translated("Rayon"), 9, 2},
                                              {translated("Zones"), 7, 2},
                                              {translated("Parabole"), 10, 2},
                                              {translated("Précision"), 16, 2},
                                              {translated("Réf. client"), 20, 2},
                                              {translated("Séries"), 6, 0},
                                              {translated("Source"), 6, 0},
                                              {translated("Cible"), 0, 0}}};
  HistoryColumns layout;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    layout.headings[i] = columns[i].heading;
    layout.widths[i] =
        std::max(columns[i].leastWidth, displayWidth(columns[i].heading) + columns[i].room);
  }
  for (const Source source : {Source::Fixed, Source::Moving}) {
    layout.widths[kSource] = std::max(layout.widths[kSource], displayWidth(sourceWord(source)));
  }
  return layout;
}

// A line of the table from the texts of its columns, each aligned as its figures are. The
// line ends at the last text given.
std::string tableRow(const HistoryColumns& layout, const std::vector<std::string>& texts) {
  const auto& width = layout.widths;
  std::string line = right(texts[kNumber], width[kNumber]) + "  " +
                     left(texts[kDate], width[kDate]) + right(texts[kDiameter], width[kDiameter]) +
                     right(texts[kRadius], width[kRadius]) + right(texts[kZones], width[kZones]) +
                     right(texts[kParabola], width[kParabola]) + "  " +
                     left(texts[kPrecision], width[kPrecision]);
  if (texts.size() == kReference + 1) {
    // A test of the screens is of their shape: its line ends with its reference.
    line += texts[kReference];
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
  return line + left(texts[kReference], width[kReference]) + right(texts[kSeries], width[kSeries]) +
         "  " + left(texts[kSource], width[kSource]) + "  " + texts[kTarget];
}

std::string tableHeader(const HistoryColumns& layout) {
  return tableRow(layout, std::vector<std::string>(layout.headings.begin(), layout.headings.end()));
}

std::string tableLine(const HistoryColumns& layout, const JournalTest& test) {
  const Listed shown = listed(test);
  std::vector<std::string> texts{std::to_string(test.number), dateTime(test.date), shown.diameterMm,
                                 shown.radiusMm, shown.zones};
  if (!shown.measured) {
    texts.insert(texts.end(), {shown.bestParabola, shown.precision, shown.reference});
    return tableRow(layout, texts);
  }
  // Columns follow the reference: it is cut to its own, --csv and --json giving it whole.
  texts.insert(texts.end(), {"-", "-", clipped(shown.reference, layout.widths[kReference]),
                             std::to_string(shown.series), sourceWord(shown.source),
                             shortest(shown.targetConic)});
  return tableRow(layout, texts);
}

// A field of a CSV row, quoted when it holds what would end it.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return quoted + "\"";
}

std::string csvRow(const JournalTest& test) {
  const Listed shown = listed(test);
  return std::to_string(test.number) + "," + (shown.measured ? "file" : "screens") + "," +
         // A journal edited by hand may hold anything in its dates.
         csvField(printableText(test.date)) + "," + shown.diameterMm + "," + shown.radiusMm + "," +
         shown.zones + "," + std::to_string(shown.series) + "," +
         (shown.source == Source::Moving ? "moving" : "fixed") + "," + shortest(shown.targetConic) +
         "," + shown.bestParabola + "," + shown.lambdaRatio + "," + csvField(shown.reference) +
         "\n";
}

// JSON escapes the controls below 0x20 only: those of C1 and DEL, which a test file's texts may
// hold and a terminal would obey, are escaped too.
std::string withControlsEscaped(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(json[i]);
    const unsigned next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
    const bool c1 = byte == 0xC2 && next >= 0x80 && next <= 0x9F;
    if (byte == 0x7F || c1) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", c1 ? next : byte);
      out += escape.data();
      i += c1 ? 1 : 0;
    } else {
      out += json[i];
    }
  }
  return out;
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

HistoryOutput::HistoryOutput(std::ostream& out, HistoryFormat format)
    : out_(out), format_(format), layout_(std::make_shared<const HistoryColumns>(columnLayout())) {
  if (format_ == HistoryFormat::Table) {
    out_ << tableHeader(*layout_) << "\n";
  } else if (format_ == HistoryFormat::Csv) {
    out_ << "test,kind,date,diameter_mm,radius_mm,zones,series,source,target,best_parabola,"
            "precision_lambda_ratio,reference\n";
  }
}

void HistoryOutput::add(const JournalTest& test) {
  if (format_ == HistoryFormat::Table) {
    out_ << tableLine(*layout_, test) << "\n";
    return;
  }
  if (format_ == HistoryFormat::Csv) {
    out_ << csvRow(test);
    return;
  }
  nlohmann::ordered_json entry = testJson(test);
  if (!test.measured) {
    entry["precision"] = bestPrecision(test.record);
  }
  // As an element of an array indented by two: JSON texts hold no line end of their own.
  std::string text = "  " + withControlsEscaped(entry.dump(2));
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       end = text.find('\n', end + 3)) {
    text.insert(end + 1, "  ");
  }
  out_ << (first_ ? "[\n" : ",\n") << text;
  first_ = false;
}

void HistoryOutput::finish() {
  if (format_ == HistoryFormat::Json) {
    out_ << (first_ ? "[]\n" : "\n]\n");
  }
}

namespace {

// The mirror of a test, in the floats --mirror is read in.
MirrorSize mirrorOf(const JournalTest& test) {
  if (test.measured) {
    return {static_cast<float>(test.measured->diameterMm),
            static_cast<float>(test.measured->radiusMm)};
  }
  return {test.record.diameter, test.record.radius};
}

bool ofMirror(const JournalTest& test, const std::optional<MirrorSize>& mirror) {
  const MirrorSize tested = mirrorOf(test);
  return !mirror || (tested.diameter == mirror->diameter && tested.radius == mirror->radius);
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

std::string historyText(std::span<const JournalTest> tests, HistoryFormat format) {
  std::ostringstream out;
  HistoryOutput output(out, format);
  for (const JournalTest& test : tests) {
    output.add(test);
  }
  output.finish();
  return out.str();
}

std::function<int()> defineHistory(CLI::App& command) {
  struct Values {
    std::optional<std::string> journal;
    std::optional<std::string> mirror;
    bool json = false;
    bool csv = false;
    std::optional<std::string> plot;
  };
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
  return [values] {
    std::optional<MirrorSize> mirror;
    if (values->mirror) {
      mirror = parseMirrorSize(*values->mirror);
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
      for (const std::string& warning : reader.warnings()) {
        std::cerr << "couteau: " << warning << "\n";
      }
      if (values->plot) {
        // A plot is of one mirror: without --mirror, the last test's.
        if (!mirror && reader.lastTest()) {
          mirror = mirrorOf(*reader.lastTest());
        }
        if (!mirror || !plotHistory(reader, *mirror, *values->plot)) {
          std::cerr << "couteau: "
                    << translated("no test to plot in {file}", {{"file", path->string()}}) << "\n";
          return 2;
        }
      }
      HistoryOutput output(std::cout, values->json  ? HistoryFormat::Json
                                      : values->csv ? HistoryFormat::Csv
                                                    : HistoryFormat::Table);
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
