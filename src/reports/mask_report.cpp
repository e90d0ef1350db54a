#include "mask_report.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "language.h"
#include "number_text.h"
#include "text_columns.h"

namespace couteau {

namespace {

constexpr double kMarginMm = 10;        // kept blank by most printers
constexpr double kLegendMm = 34;        // title, radii and scale bar above the mirror
constexpr double kAroundMirrorMm = 12;  // room for the radii written outside the openings
constexpr double kOverlapMm = 15;       // shared by neighbouring pages, where their marks meet
constexpr int kSteps = 48;              // straight pieces along each curved edge of an opening
// Enough for a mirror of 2 m; a larger count is a mistyped diameter, and each page costs the
// drawing of the whole sheet.
constexpr int kMostPages = 100;
// The labels' face, DejaVu Sans: its digits, the widest characters of a label, are 0.636 of the
// size wide, and the round ones dip 0.014 of it below the baseline.
constexpr double kLabelCharacterEm = 0.64;
constexpr double kLabelDepthEm = 0.02;
constexpr double kLabelClearanceMm = 1;  // between a label and the mirror's outline

// One opening right of the centre and above the diameter, in mm from the mirror's centre
// with y upwards: between the zone's two circles, the vertical web of half width web at the
// centre and the horizontal web of the same half width along the diameter, up to height top.
std::vector<SheetPoint> openingAboveRight(double inner, double outer, double web, double top) {
  const double highest = std::min(top, std::sqrt(outer * outer - web * web));
  std::vector<double> heights;
  for (int k = 0; k <= kSteps; ++k) {
    heights.push_back(web + (highest - web) * k / kSteps);
  }
  // Where the inner circle meets the vertical web the edge turns a corner.
  if (inner > web && std::sqrt(inner * inner - web * web) < highest) {
    heights.push_back(std::sqrt(inner * inner - web * web));
    std::sort(heights.begin(), heights.end());
  }
  std::vector<SheetPoint> outline;
  outline.reserve(2 * heights.size());
  for (const double y : heights) {
    outline.push_back({std::sqrt(std::max(0.0, outer * outer - y * y)), y});
  }
  for (auto y = heights.rbegin(); y != heights.rend(); ++y) {
    outline.push_back({std::max(web, std::sqrt(std::max(0.0, inner * inner - *y * *y))), *y});
  }
  return outline;
}

// How far from the centre a zone's label stands, its middle over the zone's mean radius unless
// that takes its outer corner over the mirror's outline: then drawn in until it clears it. The
// labels stand beyond the openings' chords, 2 mm from them: from top + 2 to top + 2 + the size,
// and that below the baseline of a label under the diameter.
double labelOffset(const std::string& label,
                   double sizeMm,
                   double middleMm,
                   double topMm,
                   double radiusMm) {
  const double halfWidth = 0.5 * kLabelCharacterEm * sizeMm * static_cast<double>(label.size());
  const double farthest = topMm + 2 + (1 + kLabelDepthEm) * sizeMm;
  const double inside = radiusMm - kLabelClearanceMm;
  const double reach = std::sqrt(std::max(0.0, inside * inside - farthest * farthest));
  return std::max(halfWidth, std::min(middleMm, reach - halfWidth));
}

// The mask's title and its count of zones, as its sheet and its table begin.
std::string titleWithZones(const MaskSheet& sheet, std::size_t zones) {
  // TRANSLATORS: {title} is the mask's title.
  return translatedCount("{title}, {count} zone", "{title}, {count} zones", zones,
                         {{"title", sheet.title}});
}

void addScaleBar(MaskSheet& sheet, SheetPoint start) {
  sheet.lines.push_back({start, {start.xMm + 100, start.yMm}});
  for (int mm = 0; mm <= 100; mm += 10) {
    const double tick = mm % 50 == 0 ? 3 : 1.5;
    const double x = start.xMm + mm;
    sheet.lines.push_back({{x, start.yMm - tick}, {x, start.yMm}});
  }
  sheet.texts.push_back({{start.xMm, start.yMm + 4}, 2.5, "0"});
  sheet.texts.push_back({{start.xMm + 50, start.yMm + 4}, 2.5, "50"});
  sheet.texts.push_back({{start.xMm + 100, start.yMm + 4}, 2.5, "100 mm"});
}

// Pages, each showing its printable part of the sheet, overlap their neighbours: from one
// page to the next the sheet moves by this much.
double pageStep(double pageMm) {
  return pageMm - 2 * kMarginMm - kOverlapMm;
}

// The pages across or down for a sheet of that size, in double so that any size counts.
double pagesAlong(double sheetMm, double pageMm) {
  return 1 + std::max(0.0, std::ceil((sheetMm - pageMm) / pageStep(pageMm)));
}

void layOutPages(MaskSheet& sheet, double widthMm, double heightMm, const PaperSize& paper) {
  const double pageWidth = paper.widthMm;
  const double pageHeight = paper.heightMm;
  if (widthMm <= pageWidth && heightMm <= pageHeight) {
    sheet.pages.push_back({pageWidth,
                           pageHeight,
                           {(widthMm - pageWidth) / 2, (heightMm - pageHeight) / 2},
                           kMarginMm,
                           {},
                           {}});
    return;
  }
  const auto columns = static_cast<int>(pagesAlong(widthMm, pageWidth));
  const auto rows = static_cast<int>(pagesAlong(heightMm, pageHeight));
  const double stepX = pageStep(pageWidth);
  const double stepY = pageStep(pageHeight);
  const double near = kMarginMm + kOverlapMm / 2;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      SheetPage page{pageWidth, pageHeight, {column * stepX, row * stepY}, kMarginMm, {}, {}};
      for (const double x : {near, pageWidth - near}) {
        for (const double y : {near, pageHeight - near}) {
          page.alignmentMarks.push_back({page.origin.xMm + x, page.origin.yMm + y});
        }
      }
      // TRANSLATORS: under each page of a mask printed on several; the crosses are the marks
      // in the pages' corners, laid over those of the neighbouring pages.
      page.caption = translated(
          "Feuille {sheet}/{sheets} : rangée {row}, colonne {column} ; poser les croix sur "
          "celles des feuilles voisines",
          {{"sheet", std::to_string(row * columns + column + 1)},
           {"sheets", std::to_string(rows * columns)},
           {"row", std::to_string(row + 1)},
           {"column", std::to_string(column + 1)}});
      sheet.pages.push_back(page);
    }
  }
}

}  // namespace

std::vector<double> equalAreaEdges(double diameterMm, int zones) {
  std::vector<double> edges;
  for (int i = 1; i <= zones; ++i) {
    edges.push_back(diameterMm / 2 * std::sqrt(static_cast<double>(i) / zones));
  }
  return edges;
}

MaskSheet maskSheet(double diameterMm, std::span<const double> edgesMm, const PaperSize& paper) {
  const double width = std::max(diameterMm + 2 * kAroundMirrorMm, 120.0) + 2 * kMarginMm;
  const double height = kMarginMm + kLegendMm + diameterMm + 2 * kAroundMirrorMm + kMarginMm;
  const double pages = pagesAlong(width, paper.widthMm) * pagesAlong(height, paper.heightMm);
  if (pages > kMostPages) {
    const auto shown = [](double value) { return significant(value, 15); };
    // TRANSLATORS: {paper} is the paper's name (A4, A3, Letter); {pages} the pages it would take.
    throw std::invalid_argument(
        std::isfinite(pages)
            ? translated("the mask of a mirror of {diameter} mm would take more than {most} "
                         "{paper} pages ({pages})",
                         {{"diameter", shown(diameterMm)},
                          {"most", std::to_string(kMostPages)},
                          {"paper", paper.name},
                          {"pages", shown(pages)}})
            : translated("the mask of a mirror of {diameter} mm would take more than {most} "
                         "{paper} pages",
                         {{"diameter", shown(diameterMm)},
                          {"most", std::to_string(kMostPages)},
                          {"paper", paper.name}}));
  }
  const double radius = diameterMm / 2;
  if (edgesMm.empty()) {
    throw std::invalid_argument(translated("no zone"));
  }
  double inner = 0;
  for (const double edge : edgesMm) {
    if (!(edge > inner)) {
      throw std::invalid_argument(
          translated("the zone radii must increase from the centre outwards"));
    }
    inner = edge;
  }
  if (edgesMm.back() > radius) {
    throw std::invalid_argument(translated(
        "the last zone radius {radius} mm is beyond the mirror's edge, {edge} mm",
        {{"radius", fixedAsPrintf(edgesMm.back(), 2)}, {"edge", fixedAsPrintf(radius, 2)}}));
  }
  const double web = std::max(1.5, 0.015 * diameterMm);
  if (edgesMm.front() <= web * std::sqrt(2.0)) {
    throw std::invalid_argument(
        translated("zone 1 is too narrow for an opening beside the centre webs"));
  }

  MaskSheet sheet;
  // Past the checks every length on the sheet is 0 or more, so none shows a sign.
  // TRANSLATORS: the mask's title, D the mirror's diameter.
  sheet.title = translated("Masque de Couder, miroir D {diameter} mm",
                           {{"diameter", millimetres(diameterMm)}});
  sheet.centre = {width / 2, kMarginMm + kLegendMm + kAroundMirrorMm + radius};
  sheet.mirrorRadiusMm = radius;
  const SheetPoint centre = sheet.centre;

  const double top = web + 0.3 * radius;
  inner = 0;
  for (std::size_t zone = 0; zone < edgesMm.size(); ++zone) {
    const double outer = edgesMm[zone];
    const double up = zone % 2 == 0 ? 1 : -1;
    const std::vector<SheetPoint> opening = openingAboveRight(inner, outer, web, top);
    for (const double side : {1.0, -1.0}) {
      std::vector<SheetPoint> outline;
      outline.reserve(opening.size());
      for (const SheetPoint& point : opening) {
        outline.push_back({centre.xMm + side * point.xMm, centre.yMm - up * point.yMm});
      }
      sheet.openings.push_back(std::move(outline));
      const double sizeMm = std::clamp((outer - inner) / 6.5, 1.2, 2.8);
      const double labelY = centre.yMm - up * (top + 2) + (up > 0 ? 0 : sizeMm);
      const std::string label = millimetres(inner) + " - " + millimetres(outer);
      sheet.texts.push_back(
          {{centre.xMm + side * labelOffset(label, sizeMm, (inner + outer) / 2, top, radius),
            labelY},
           sizeMm,
           label});
    }
    inner = outer;
  }
  const double arm = web + 4;
  sheet.lines.push_back({{centre.xMm - arm, centre.yMm}, {centre.xMm + arm, centre.yMm}});
  sheet.lines.push_back({{centre.xMm, centre.yMm - arm}, {centre.xMm, centre.yMm + arm}});

  // On the first page whatever the number of pages.
  const double middle = std::min(width / 2, paper.widthMm / 2);
  const auto legend = [&](double y, double sizeMm, const std::string& text) {
    sheet.texts.push_back({{middle, kMarginMm + y}, sizeMm, text});
  };
  legend(6, 4.5, titleWithZones(sheet, edgesMm.size()));
  std::string radii;
  for (const double edge : edgesMm) {
    if (!radii.empty()) {
      radii += ' ';
    }
    radii += millimetres(edge);
  }
  // TRANSLATORS: {radii} are the zones' outer radii, from the centre, parted by spaces.
  legend(12, 3, translated("Bords des zones (mm) : {radii}", {{"radii", radii}}));
  legend(17, 3,
         translated("Imprimer à 100 %, sans ajustement à la page : la barre mesure 100 mm."));
  addScaleBar(sheet, {middle - 50, kMarginMm + 26});
  layOutPages(sheet, width, height, paper);
  return sheet;
}

std::string maskRadiiText(std::span<const double> edgesMm,
                          const MaskSheet& sheet,
                          const PaperSize& paper) {
  // TRANSLATORS: the headings of the mask's table of radii, each over its column of figures.
  const std::string zoneHeading = translated("Zone");
  const std::string innerHeading = translated("Rayon intérieur");
  const std::string outerHeading = translated("Rayon extérieur");
  const std::size_t zoneWidth = std::max<std::size_t>(4, displayWidth(zoneHeading));
  const std::size_t innerWidth = std::max<std::size_t>(15, displayWidth(innerHeading));
  const std::size_t outerWidth = std::max<std::size_t>(15, displayWidth(outerHeading));
  std::string text = titleWithZones(sheet, edgesMm.size()) + "\n" +
                     rightAligned(zoneHeading, zoneWidth) + "  " +
                     rightAligned(innerHeading, innerWidth) + "  " +
                     rightAligned(outerHeading, outerWidth) + " (mm)\n";
  double inner = 0;
  for (std::size_t zone = 0; zone < edgesMm.size(); ++zone) {
    text += rightAligned(std::to_string(zone + 1), zoneWidth) + "  " +
            rightAligned(fixedAsPrintf(inner, 2), innerWidth) + "  " +
            rightAligned(fixedAsPrintf(edgesMm[zone], 2), outerWidth) + "\n";
    inner = edgesMm[zone];
  }
  // TRANSLATORS: the mask's paper, A4, A3 or Letter; the sheets are the pages of a large mask.
  if (sheet.pages.size() > 1) {
    text += translatedCount("Papier : {paper}, {count} feuille à assembler, à imprimer à 100 %",
                            "Papier : {paper}, {count} feuilles à assembler, à imprimer à 100 %",
                            sheet.pages.size(), {{"paper", paper.name}});
  } else {
    text += translated("Papier : {paper}, à imprimer à 100 %", {{"paper", paper.name}});
  }
  return text + "\n";
}

}  // namespace couteau
