#include "sheet_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "analysis.h"
#include "language.h"
#include "report_text.h"

namespace couteau {

double unitMm(const Measurement& mirror) {
  return mirror.unit == LengthUnit::Inch ? kMmPerInch : 1;
}

namespace {

constexpr double kMarginMm = 12;     // kept blank by most printers
constexpr double kTableTopMm = 60;   // below the title, the mirror and the fields to fill in
constexpr double kHeaderRowMm = 10;  // two lines of column headings
constexpr double kNotesMm = 36;      // "Notes :" and at least three ruled lines
constexpr double kFooterMm = 7;      // the line that tells what the band means
constexpr double kLeastRowMm = 5;    // a reading written by hand
constexpr double kMostRowMm = 9;
constexpr double kLeastCellMm = 12;  // "14.215" written by hand
constexpr double kMostCellMm = 30;
constexpr double kNotesPitchMm = 8;
// Zone, radius, expected reading, tolerance.
constexpr std::array<double, 4> kColumnsMm{12, 20, 22, 22};

// A length in the mirror's unit, to the hundredth of a mm or the thousandth of an inch,
// without trailing zeros.
std::string length(const Measurement& mirror, double mm) {
  return trimmed(mm / unitMm(mirror), mirror.unit == LengthUnit::Inch ? 3 : 2) + " " +
         unitName(mirror.unit);
}

std::string mirrorLine(const Measurement& mirror) {
  // TRANSLATORS: the mirror: D its diameter, R its radius of curvature, each with its unit.
  return translatedCount("D {diameter}, R {radius}, f/{focalRatio}, {count} zone",
                         "D {diameter}, R {radius}, f/{focalRatio}, {count} zones",
                         static_cast<std::uint64_t>(mirror.zoneCount()),
                         {{"diameter", length(mirror, mirror.diameterMm)},
                          {"radius", length(mirror, mirror.radiusMm)},
                          {"focalRatio", fixed(mirror.radiusMm / (2 * mirror.diameterMm), 2)}});
}

std::string readingLine(const Measurement& mirror) {
  const std::string target = mirror.targetConic == -1 ? translated("parabole visée (K = -1)")
                             : mirror.targetConic == 0
                                 ? translated("sphère visée (K = 0)")
                                 : translated("conique visée K = {conic}",
                                              {{"conic", significant(mirror.targetConic, 6)}});
  const std::string source =
      mirror.source == Source::Moving ? translated("Source mobile") : translated("Source fixe");
  return mirror.unit == LengthUnit::Inch
             // TRANSLATORS: {source} is "Source fixe" or "Source mobile", {target} the conic aimed
             // at.
             ? translated("{source}, {target} ; lectures en pouces par rapport à la zone 1",
                          {{"source", source}, {"target", target}})
             : translated("{source}, {target} ; lectures en mm par rapport à la zone 1",
                          {{"source", source}, {"target", target}});
}

std::string toleranceLine(const Measurement& mirror) {
  const double rhoUm = 1.22 * kSheetWavelengthNm / 1000 * mirror.radiusMm / (2 * mirror.diameterMm);
  return translated(
      // TRANSLATORS: {rule} is the band's half width, "Rρ/h" or "2Rρ/h"; ρ the radius of
      // diffraction.
      "Tolérance ± {rule} autour de la lecture attendue, ρ = 1.22 λ f/D = {rho} µm "
      "(λ = 560 nm)",
      {{"rule", mirror.source == Source::Moving ? "Rρ/h" : "2Rρ/h"}, {"rho", fixed(rhoUm, 3)}});
}

struct Layout {
  double rowMm;
  double cellMm;
};

// A refusal, and for a page smaller than the largest what a larger one does.
std::string withLargerPaper(const std::string& refusal, const PaperSize& paper) {
  return paper.name == "A3"
             ? refusal
             : translated("{refusal} (an A3 page takes more)", {{"refusal", refusal}});
}

// The rows and cells that fit the page, or a refusal that says what fits.
Layout layoutOf(int zones, int series, const PaperSize& paper) {
  double fixedColumns = 0;
  for (const double width : kColumnsMm) {
    fixedColumns += width;
  }
  const auto mostSeries =
      static_cast<int>((paper.widthMm - 2 * kMarginMm - fixedColumns) / kLeastCellMm);
  if (series < 1 || series > mostSeries) {
    throw std::invalid_argument(withLargerPaper(
        translated("--series {series}: 1 to {most} series fit across one {paper} page",
                   {{"series", std::to_string(series)},
                    {"most", std::to_string(mostSeries)},
                    {"paper", paper.name}}),
        paper));
  }
  const double rows =
      paper.heightMm - kMarginMm - kFooterMm - kNotesMm - kTableTopMm - kHeaderRowMm;
  const auto mostZones = static_cast<int>(rows / kLeastRowMm);
  if (zones > mostZones) {
    throw std::invalid_argument(
        withLargerPaper(translated("{zones} zones do not fit down one {paper} page: at most {most}",
                                   {{"zones", std::to_string(zones)},
                                    {"paper", paper.name},
                                    {"most", std::to_string(mostZones)}}),
                        paper));
  }
  return {std::min(kMostRowMm, rows / zones),
          std::min(kMostCellMm,
                   (paper.widthMm - 2 * kMarginMm - fixedColumns) / static_cast<double>(series))};
}

}  // namespace

int readingDecimals(const std::vector<SheetZone>& zones) {
  int decimals = 3;
  for (const SheetZone& zone : zones) {
    // Half a unit of the last decimal is at most 5 % of the band's half width.
    if (zone.tolerance > 0) {
      decimals = std::max(decimals, static_cast<int>(std::ceil(1 - std::log10(zone.tolerance))));
    }
  }
  return std::min(decimals, 6);
}

std::vector<SheetZone> sheetZones(const Measurement& mirror) {
  std::vector<SheetZone> zones;
  const double first =
      expectedReadingMm(mirror.zoneRadiusMm(0), mirror.radiusMm, mirror.targetConic, mirror.source);
  for (int z = 0; z < mirror.zoneCount(); ++z) {
    const double h = mirror.zoneRadiusMm(z);
    const double expected =
        expectedReadingMm(h, mirror.radiusMm, mirror.targetConic, mirror.source) - first;
    const double tolerance = readingToleranceMm(h, mirror.radiusMm, mirror.diameterMm,
                                                mirror.source, kSheetWavelengthNm);
    zones.push_back({h / unitMm(mirror), expected / unitMm(mirror), tolerance / unitMm(mirror)});
  }
  return zones;
}

TesterSheet testerSheet(const Measurement& mirror, int series, const PaperSize& paper) {
  const std::vector<SheetZone> zones = sheetZones(mirror);
  const Layout layout = layoutOf(static_cast<int>(zones.size()), series, paper);
  TesterSheet sheet{
      translated("Relevé du test de Foucault"), paper.widthMm, paper.heightMm, {}, {}};
  const auto text = [&](double x, double y, double size, std::string words, int align = -1) {
    sheet.texts.push_back({{x, y}, size, std::move(words), align});
  };
  const auto line = [&](double x0, double y0, double x1, double y1) {
    sheet.lines.push_back({{x0, y0}, {x1, y1}});
  };
  const double left = kMarginMm;
  const double right = paper.widthMm - kMarginMm;
  text(left, 22, 5.5, sheet.title);
  text(left, 30, 3.2, translated("Miroir {mirror}", {{"mirror", mirrorLine(mirror)}}));
  text(left, 35.5, 3.2, readingLine(mirror));
  text(left, 41, 3.2, toleranceLine(mirror));
  // The fields to write in, each a label and a line to write on.
  const std::array<std::pair<std::string, double>, 3> fields{
      // TRANSLATORS: the fields to fill in at the tester, each before a line to write on.
      {{translated("Date :"), left},
       {translated("Heure :"), left + 64},
       {translated("Référence :"), left + 104}}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& [label, x] = fields[i];
    text(x, 52, 3.4, label);
    const double end = i + 1 < fields.size() ? fields[i + 1].second - 4 : right;
    line(x + (i == 2 ? 19 : 13), 52.8, end, 52.8);
  }

  // The table: the zones' columns, then one cell per series.
  std::vector<double> columns{left};
  for (const double width : kColumnsMm) {
    columns.push_back(columns.back() + width);
  }
  for (int s = 0; s < series; ++s) {
    columns.push_back(columns.back() + layout.cellMm);
  }
  const double top = kTableTopMm;
  const double bottom = top + kHeaderRowMm + layout.rowMm * static_cast<double>(zones.size());
  const std::string unit = std::string("(") + unitName(mirror.unit) + ")";
  const std::array<std::array<std::string, 2>, 4> headings{
      // TRANSLATORS: the headings of the sheet's columns, in a narrow column each.
      {{translated("Zone"), ""},
       {translated("Rayon"), unit},
       {translated("Attendue"), unit},
       {translated("Tolérance"), "± " + unit}}};
  for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
    const double middle = (columns[c] + columns[c + 1]) / 2;
    const std::array<std::string, 2> heading =
        c < headings.size()
            ? headings[c]
            : std::array<std::string, 2>{translated("Série"), std::to_string(c - 3)};
    text(middle, top + 4.3, 2.9, heading[0], 0);
    text(middle, top + 8.3, 2.9, heading[1], 0);
  }
  for (const double x : columns) {
    line(x, top, x, bottom);
  }
  line(left, top, columns.back(), top);
  const double size = std::min(3.4, layout.rowMm * 0.55);
  const int radiusDecimals = mirror.unit == LengthUnit::Inch ? 3 : 2;
  const int decimals = readingDecimals(zones);
  for (std::size_t z = 0; z < zones.size(); ++z) {
    const double rowTop = top + kHeaderRowMm + layout.rowMm * static_cast<double>(z);
    line(left, rowTop, columns.back(), rowTop);
    const double baseline = rowTop + (layout.rowMm + 0.73 * size) / 2;
    text((columns[0] + columns[1]) / 2, baseline, size, std::to_string(z + 1), 0);
    text(columns[2] - 2, baseline, size, fixed(zones[z].radius, radiusDecimals), 1);
    text(columns[3] - 2, baseline, size, fixed(zones[z].expected, decimals), 1);
    text(columns[4] - 2, baseline, size, fixed(zones[z].tolerance, decimals), 1);
  }
  line(left, bottom, columns.back(), bottom);

  // The notes, ruled down to the line that tells what the band means.
  const double footer = paper.heightMm - kMarginMm;
  text(left, bottom + 9, 3.4, translated("Notes :"));
  for (double y = bottom + 9 + kNotesPitchMm; y <= footer - kFooterMm; y += kNotesPitchMm) {
    line(left, y, right, y);
  }
  text(left, footer, 2.5,
       translated("Une lecture dans la bande (attendue ± tolérance) garde l'aberration "
                  "transversale de sa zone sous ρ, le rayon de diffraction."));
  return sheet;
}

std::string sheetText(const Measurement& mirror, int series, const PaperSize& paper) {
  std::ostringstream out;
  out << translated("Relevé du test de Foucault, miroir {mirror}", {{"mirror", mirrorLine(mirror)}})
      << "\n"
      << readingLine(mirror) << "\n";
  const int radiusDecimals = mirror.unit == LengthUnit::Inch ? 3 : 2;
  const std::vector<SheetZone> zones = sheetZones(mirror);
  const int decimals = readingDecimals(zones);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(zones.size());
  for (int z = 1; const SheetZone& zone : zones) {
    rows.push_back({std::to_string(z++), fixed(zone.radius, radiusDecimals),
                    fixed(zone.expected, decimals), fixed(zone.tolerance, decimals)});
  }
  for (const std::string& line : tableLines("",
                                            {{translated("Zone")},
                                             {translated("Rayon"), 5},
                                             {translated("Attendue"), 2},
                                             {translated("Tolérance") + " ±", 2}},
                                            rows)) {
    out << line << "\n";
  }
  // TRANSLATORS: {paper} is the paper's name ("A4"), {count} the blank cells per zone.
  out << translatedCount("Papier : {paper}, {count} série par zone, à remplir au testeur",
                         "Papier : {paper}, {count} séries par zone, à remplir au testeur",
                         static_cast<std::uint64_t>(std::max(series, 0)), {{"paper", paper.name}})
      << "\n";
  return out.str();
}

}  // namespace couteau
