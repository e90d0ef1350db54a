#include "history_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "cp437.h"
#include "history_plot.h"
#include "language.h"
#include "number_text.h"
#include "results_screens.h"
#include "text_columns.h"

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

// The test analysed as the options take its readings: without those amend left out; none when
// it cannot be analysed.
std::optional<Analysis> analysisOf(const JournalTest& test, const AnalysisOptions& options) {
  try {
    const Measurement measured = measurementOf(test);
    return analyse(std::span(&measured, 1), options);
  } catch (const AnalysisError&) {
  }
  return std::nullopt;
}

// The record of a test of the screens whose figures the history shows: its own, or once readings
// are left out of it or the options take them otherwise, the bulletin of those kept; none when
// they make none.
std::optional<MirrorTest> reducedOf(const JournalTest& test,
                                    const AnalysisOptions& options,
                                    const std::optional<Analysis>& analysis) {
  if (recordAsRead(test, options)) {
    return test.record;
  }
  if (analysis && analysis->bulletin) {
    return analysis->bulletin->reduced;
  }
  return std::nullopt;
}

// The decimals of the figures, as couteau analyse writes them.
constexpr int kRmsDecimals = 2;
constexpr int kStrehlDecimals = 4;
constexpr int kCorrectionDecimals = 1;

// The table's columns, in their order.
enum HistoryColumn {
  kNumber,
  kDate,
  kDiameter,
  kRadius,
  kZones,
  kParabola,
  kPrecision,
  kRms,
  kStrehl,
  kCorrection,
  kReference,
  kSeries,
  kSource,
  kTarget,
};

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
  // The analysis's figures of the whole disc at its best focus, as couteau analyse writes them,
  // and the correction, none for a sphere aimed at; none when the test cannot be analysed.
  std::optional<double> rmsNm;
  std::optional<double> strehl;
  std::optional<double> correctionPercent;
  std::size_t series = 2;
  Source source = Source::Fixed;
  double targetConic = -1;
  std::string outliersMark;  // empty without an outlier
  // The readings flagged as outliers, and those of them left out; none when the test cannot
  // be analysed.
  std::optional<std::size_t> outliers;
  std::optional<std::size_t> outliersDropped;
};

Listed listed(const JournalTest& test, const AnalysisOptions& options) {
  Listed shown;
  shown.reference = printableText(referenceOf(test));
  const std::optional<Analysis> analysis = analysisOf(test, options);
  if (analysis) {
    shown.outliersMark = outliersMark(*analysis);
    shown.outliers = analysis->outliers.size();
    shown.outliersDropped = droppedOutliers(*analysis);
    shown.rmsNm = analysis->disc.rmsNm;
    shown.strehl = analysis->disc.strehl;
    shown.correctionPercent = analysis->correctionPercent;
  }
  if (const std::optional<Measurement>& measured = test.measured) {
    shown.measured = true;
    // Twelve digits, which the inches a test file may be written in leave whole (8 in is
    // 203.2 mm, not 203.19999999999999).
    shown.diameterMm = significant(measured->diameterMm, 12);
    shown.radiusMm = significant(measured->radiusMm, 12);
    shown.zones = std::to_string(measured->zoneCount());
    shown.series = measured->readingsMm.size();
    shown.source = measured->source;
    shown.targetConic = measured->targetConic;
    return shown;
  }
  shown.diameterMm = shortest(test.record.diameter);
  shown.radiusMm = shortest(test.record.radius);
  shown.zones = shortest(test.record.zoneCount);
  const std::optional<MirrorTest> reduced = reducedOf(test, options, analysis);
  if (!reduced) {
    shown.bestParabola = "-";
    shown.precision = "-";
    return shown;
  }
  const MirrorTest& record = *reduced;
  shown.bestParabola = shortest(record.bestParabola);
  shown.precision = bestPrecision(record);
  if (const int best = bestOf(record); best != 0 && !(record.lambdaRatio[best] <= 0)) {
    shown.lambdaRatio = shortest(record.lambdaRatio[best]);
  }
  return shown;
}

// A figure as the table writes it, with as many decimals as couteau analyse gives it: "-" when
// there is none.
std::string figureCell(const std::optional<double>& figure, int decimals) {
  return figure ? fixed(*figure, decimals) : std::string("-");
}

// The source of a test file as the table names it.
std::string sourceWord(Source source) {
  // TRANSLATORS: the source of a test in the history table, in its column "Source".
  return source == Source::Moving ? translated("mobile") : translated("fixe");
}

// The table's columns, each as wide as its figures are in French and as its heading needs: a
// heading of another language widens its column, never a figure. The room of a column with no
// gap of its own keeps it apart from the one before, or the one after.
std::vector<TableColumn> historyColumns() {
  const std::size_t sources =
      std::max(displayWidth(sourceWord(Source::Fixed)), displayWidth(sourceWord(Source::Moving)));
  // TRANSLATORS: the headings of the history table, each over its column: a longer heading
  // widens its column.
  return {{.heading = translated("N°"), .least = 4},
          {.heading = translated("Date et heure"), .room = 2, .least = 16, .left = true, .gap = 2},
          {.heading = translated("Diamètre"), .room = 2, .least = 11, .gap = 0},
          {.heading = translated("Rayon"), .room = 2, .least = 9, .gap = 0},
          {.heading = translated("Zones"), .room = 2, .least = 7, .gap = 0},
          {.heading = translated("Parabole"), .room = 2, .least = 10, .gap = 0},
          {.heading = translated("Précision"), .room = 2, .least = 16, .left = true, .gap = 2},
          {.heading = translated("RMS (nm)"), .least = 8, .gap = 0},
          {.heading = translated("Strehl"), .room = 2, .gap = 0},
          {.heading = translated("Correction (%)"), .room = 2, .gap = 0},
          {.heading = translated("Réf. client"), .room = 2, .least = 20, .left = true, .gap = 2},
          {.heading = translated("Séries"), .least = 6, .gap = 0},
          {.heading = translated("Source"),
           .least = std::max<std::size_t>(6, sources),
           .left = true,
           .gap = 2},
          {.heading = translated("Cible"), .left = true, .gap = 2}};
}

// A test's line, told when readings are left out of its figures, or flagged as outliers.
std::string withMarks(std::string line, const JournalTest& test, const Listed& shown) {
  std::vector<std::string> marks;
  if (!test.leftOut.empty()) {
    // TRANSLATORS: at the end of a line of the history table: readings of the test were left
    // out of its figures by couteau amend.
    marks.push_back(translated("[lectures écartées]"));
  }
  if (!shown.outliersMark.empty()) {
    marks.push_back(shown.outliersMark);
  }
  if (marks.empty()) {
    return line;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  for (const std::string& mark : marks) {
    line += "  " + mark;
  }
  return line;
}

std::string tableLine(const std::vector<TableColumn>& columns,
                      const std::vector<std::size_t>& widths,
                      const JournalTest& test,
                      const Listed& shown) {
  std::vector<std::string> cells{std::to_string(test.number), dateTime(test.date), shown.diameterMm,
                                 shown.radiusMm, shown.zones};
  const std::vector<std::string> figures{figureCell(shown.rmsNm, kRmsDecimals),
                                         figureCell(shown.strehl, kStrehlDecimals),
                                         figureCell(shown.correctionPercent, kCorrectionDecimals)};
  if (!shown.measured) {
    // A test of the screens is of their shape: its line ends with its reference.
    cells.insert(cells.end(), {shown.bestParabola, shown.precision});
    cells.insert(cells.end(), figures.begin(), figures.end());
    cells.push_back(shown.reference);
    std::string line = tableRow("", columns, widths, cells);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
  // Columns follow the reference: it is cut to its own, --csv and --json giving it whole.
  cells.insert(cells.end(), {"-", "-"});
  cells.insert(cells.end(), figures.begin(), figures.end());
  cells.insert(cells.end(),
               {clipped(shown.reference, widths[kReference]), std::to_string(shown.series),
                sourceWord(shown.source), shortest(shown.targetConic)});
  return tableRow("", columns, widths, cells);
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

// A count as a CSV field: empty when none is given.
std::string csvCount(const std::optional<std::size_t>& count) {
  return count ? std::to_string(*count) : std::string();
}

// A figure as a CSV field, as the table writes it: empty when none is given.
std::string csvFigure(const std::optional<double>& figure, int decimals) {
  return figure ? fixed(*figure, decimals) : std::string();
}

std::string csvRow(const JournalTest& test, const Listed& shown) {
  return std::to_string(test.number) + "," + (shown.measured ? "file" : "screens") + "," +
         // A journal edited by hand may hold anything in its dates.
         csvField(printableText(test.date)) + "," + shown.diameterMm + "," + shown.radiusMm + "," +
         shown.zones + "," + std::to_string(shown.series) + "," + sourceName(shown.source) + "," +
         shortest(shown.targetConic) + "," + shown.bestParabola + "," + shown.lambdaRatio + "," +
         csvField(shown.reference) + "," + csvCount(shown.outliers) + "," +
         csvCount(shown.outliersDropped) + "," + csvFigure(shown.rmsNm, kRmsDecimals) + "," +
         csvFigure(shown.strehl, kStrehlDecimals) + "," +
         csvFigure(shown.correctionPercent, kCorrectionDecimals) + "\n";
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

HistoryOutput::HistoryOutput(std::ostream& out,
                             HistoryFormat format,
                             const AnalysisOptions& options)
    : out_(out),
      format_(format),
      options_(options),
      columns_(historyColumns()),
      widths_(columnWidths(columns_)) {
  if (format_ == HistoryFormat::Table) {
    // The headings alone: the widths are the headings', never the tests'.
    out_ << tableLines("", columns_, {}).front() << "\n";
  } else if (format_ == HistoryFormat::Csv) {
    out_ << "test,kind,date,diameter_mm,radius_mm,zones,series,source,target,best_parabola,"
            "precision_lambda_ratio,reference,outliers,outliers_dropped,rms_nm,strehl,"
            "correction_percent\n";
  }
}

void HistoryOutput::add(const JournalTest& test) {
  const Listed shown = listed(test, options_);
  if (format_ == HistoryFormat::Table) {
    out_ << withMarks(tableLine(columns_, widths_, test, shown), test, shown) << "\n";
    return;
  }
  if (format_ == HistoryFormat::Csv) {
    out_ << csvRow(test, shown);
    return;
  }
  nlohmann::ordered_json entry = testJson(test);
  if (!test.measured) {
    entry["precision"] = shown.precision;
  }
  const auto count = [](const std::optional<std::size_t>& counted) {
    return counted ? nlohmann::ordered_json(*counted) : nlohmann::ordered_json(nullptr);
  };
  entry["outliers"] = count(shown.outliers);
  entry["outliersDropped"] = count(shown.outliersDropped);
  const auto figure = [](const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  };
  entry["rmsNm"] = figure(shown.rmsNm);
  entry["strehl"] = figure(shown.strehl);
  entry["correctionPercent"] = figure(shown.correctionPercent);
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

std::string historyText(std::span<const JournalTest> tests,
                        HistoryFormat format,
                        const AnalysisOptions& options) {
  std::ostringstream out;
  HistoryOutput output(out, format, options);
  for (const JournalTest& test : tests) {
    output.add(test);
  }
  output.finish();
  return out.str();
}

}  // namespace couteau
