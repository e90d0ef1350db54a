#include "analysis_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "cairo_document.h"

namespace couteau {

namespace {

constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kLeftMm = 25;
constexpr double kRightMm = 15;
constexpr double kReportPitchMm = 4.4;
constexpr double kTickMm = 1.5;
constexpr double kLabelMm = 2.8;

std::string tickLabel(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", std::fabs(value) < 1e-12 ? 0.0 : value);
  return text.data();
}

// A step of 1, 2 or 5 times a power of ten giving about five ticks over the span.
double tickStep(double span) {
  const double rough = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      return factor * power;
    }
  }
  return 10 * power;
}

// A graph's frame on the page and the ranges it shows.
struct Frame {
  double left;
  double top;
  double width;
  double height;
  double xLow;
  double xHigh;
  double yLow;
  double yHigh;
  double x(double value) const { return left + (value - xLow) / (xHigh - xLow) * width; }
  double y(double value) const { return top + (yHigh - value) / (yHigh - yLow) * height; }
};

// The range widened by a tenth each way, and never empty.
void widen(double& low, double& high) {
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  const double margin = (high - low) / 10;
  low -= margin;
  high += margin;
}

void drawAxes(cairo_t* cr, const Frame& frame, const char* xUnit, const char* yUnit) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.3);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_stroke(cr);
  const double xStep = tickStep(frame.xHigh - frame.xLow);
  for (double v = std::ceil(frame.xLow / xStep) * xStep; v <= frame.xHigh + 1e-9; v += xStep) {
    const double x = frame.x(v);
    cairo_move_to(cr, x, frame.top + frame.height);
    cairo_line_to(cr, x, frame.top + frame.height - kTickMm);
    cairo_stroke(cr);
    drawText(cr, x, frame.top + frame.height + 4, kLabelMm, tickLabel(v));
  }
  drawText(cr, frame.left + frame.width, frame.top + frame.height + 8, kLabelMm, xUnit, 1);
  const double yStep = tickStep(frame.yHigh - frame.yLow);
  for (double v = std::ceil(frame.yLow / yStep) * yStep; v <= frame.yHigh + 1e-9; v += yStep) {
    const double y = frame.y(v);
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.left + kTickMm, y);
    cairo_stroke(cr);
    drawText(cr, frame.left - 1.5, y + 1, kLabelMm, tickLabel(v), 1);
  }
  drawText(cr, frame.left - 1.5, frame.top - 2, kLabelMm, yUnit, 1);
}

// The three line styles tell the curves apart without colour.
void solid(cairo_t* cr, double width) {
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}
void dashed(cairo_t* cr) {
  constexpr std::array<double, 2> dashes{2.2, 1.2};
  cairo_set_dash(cr, dashes.data(), 2, 0);
  cairo_set_line_width(cr, 0.35);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}
void dotted(cairo_t* cr) {
  constexpr std::array<double, 2> dots{0, 0.9};
  cairo_set_dash(cr, dots.data(), 2, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

void drawParabola(cairo_t* cr, const Frame& frame, double constant, double perMm2) {
  constexpr int kPieces = 200;
  cairo_new_path(cr);
  for (int k = 0; k <= kPieces; ++k) {
    const double r = frame.xLow + (frame.xHigh - frame.xLow) * k / kPieces;
    cairo_line_to(cr, frame.x(r), frame.y(constant + perMm2 * r * r));
  }
  cairo_stroke(cr);
}

void drawLegend(cairo_t* cr, double x, double y, void (*style)(cairo_t*), const char* text) {
  style(cr);
  cairo_move_to(cr, x, y - 1);
  cairo_line_to(cr, x + 10, y - 1);
  cairo_stroke(cr);
  drawText(cr, x + 12, y, kLabelMm, text, -1);
}

void drawProfile(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  const double outer = figure.profile.back().xMm;
  double low = 0;
  double high = 0;
  for (const FigurePoint& point : figure.profile) {
    for (const double value :
         {point.y, figure.focusNm + figure.focusNmPerMm2 * point.xMm * point.xMm,
          figure.referenceNm + figure.referenceNmPerMm2 * point.xMm * point.xMm}) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  widen(low, high);
  const Frame frame{kLeftMm, top, kPageWidthMm - kLeftMm - kRightMm, height, -outer, outer,
                    low,     high};
  drawText(cr, kLeftMm, top - 6, 3.4, "Front d'onde sur tout le diamètre", -1);

  if (figure.obstructionRadiusMm > 0) {
    // Hatched, so that the shadow shows in black and white.
    cairo_save(cr);
    cairo_rectangle(cr, frame.x(-figure.obstructionRadiusMm), frame.top,
                    frame.x(figure.obstructionRadiusMm) - frame.x(-figure.obstructionRadiusMm),
                    frame.height);
    cairo_clip(cr);
    solid(cr, 0.15);
    for (double x = frame.left - frame.height; x < frame.left + frame.width; x += 2) {
      cairo_move_to(cr, x, frame.top + frame.height);
      cairo_line_to(cr, x + frame.height, frame.top);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
  dashed(cr);
  drawParabola(cr, frame, figure.focusNm, figure.focusNmPerMm2);
  dotted(cr);
  drawParabola(cr, frame, figure.referenceNm, figure.referenceNmPerMm2);
  solid(cr, 0.5);
  cairo_new_path(cr);
  for (auto point = figure.profile.rbegin(); point != figure.profile.rend(); ++point) {
    cairo_line_to(cr, frame.x(-point->xMm), frame.y(point->y));
  }
  for (const FigurePoint& point : figure.profile) {
    cairo_line_to(cr, frame.x(point.xMm), frame.y(point.y));
  }
  cairo_stroke(cr);
  for (const FigurePoint& point : figure.profile) {
    for (const double side : {-1.0, 1.0}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, frame.x(side * point.xMm), frame.y(point.y), 0.8, 0, 2 * std::numbers::pi);
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
  drawAxes(cr, frame, "rayon (mm)", "nm");

  const double legendY = top + height + 12;
  drawLegend(
      cr, kLeftMm, legendY, [](cairo_t* c) { solid(c, 0.5); },
      "profil mesuré, points aux bords des zones");
  drawLegend(cr, kLeftMm + 95, legendY, dashed, "meilleure mise au point a + b r²");
  drawLegend(cr, kLeftMm, legendY + 4.5, dotted, "parabole de référence du bulletin");
  if (figure.obstructionRadiusMm > 0) {
    drawText(cr, kLeftMm + 107, legendY + 4.5, kLabelMm, "hachures : ombre de l'obstruction", -1);
  }
}

void drawAberrations(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  const double p = figure.diffractionRadiusUm;
  double largest = p;
  for (const ZoneAberration& zone : figure.zones) {
    largest = std::max(largest, std::fabs(zone.aberrationUm) + zone.spreadUm);
  }
  largest *= 1.25;
  const double outer = figure.zones.back().edgeMm;
  const Frame frame{kLeftMm,  top,    kPageWidthMm - kLeftMm - kRightMm, height, 0, outer,
                    -largest, largest};
  drawText(cr, kLeftMm, top - 6, 3.4, "Aberrations transversales des zones, entre +p et -p", -1);
  solid(cr, 0.2);
  cairo_move_to(cr, frame.left, frame.y(0));
  cairo_line_to(cr, frame.left + frame.width, frame.y(0));
  cairo_stroke(cr);
  dotted(cr);
  for (const double limit : {p, -p}) {
    cairo_move_to(cr, frame.left, frame.y(limit));
    cairo_line_to(cr, frame.left + frame.width, frame.y(limit));
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, frame.left + frame.width + 1, frame.y(p) + 1, kLabelMm, "+p", -1);
  drawText(cr, frame.left + frame.width + 1, frame.y(-p) + 1, kLabelMm, "-p", -1);

  solid(cr, 0.5);
  cairo_new_path(cr);
  for (const ZoneAberration& zone : figure.zones) {
    cairo_line_to(cr, frame.x(zone.meanRadiusMm), frame.y(zone.aberrationUm));
  }
  cairo_stroke(cr);
  solid(cr, 0.3);
  for (std::size_t i = 0; i < figure.zones.size(); ++i) {
    const ZoneAberration& zone = figure.zones[i];
    const double x = frame.x(zone.meanRadiusMm);
    cairo_rectangle(cr, x - 0.8, frame.y(zone.aberrationUm) - 0.8, 1.6, 1.6);
    cairo_fill(cr);
    if (zone.spreadUm > 0) {
      for (const double end :
           {zone.aberrationUm - zone.spreadUm, zone.aberrationUm + zone.spreadUm}) {
        cairo_move_to(cr, x - 1.2, frame.y(end));
        cairo_line_to(cr, x + 1.2, frame.y(end));
      }
      cairo_move_to(cr, x, frame.y(zone.aberrationUm - zone.spreadUm));
      cairo_line_to(cr, x, frame.y(zone.aberrationUm + zone.spreadUm));
      cairo_stroke(cr);
    }
    const double edge = frame.x(zone.edgeMm);
    cairo_move_to(cr, edge, frame.top);
    cairo_line_to(cr, edge, frame.top + kTickMm);
    cairo_stroke(cr);
    drawText(cr, edge, frame.top - 1, kLabelMm, "H" + std::to_string(i + 1));
  }
  drawAxes(cr, frame, "rayon (mm)", "µm");
  if (figure.zones.front().spreadUm > 0) {
    drawText(cr, kLeftMm, top + height + 12, kLabelMm,
             "barres : écart type des lectures de la zone, en aberration", -1);
  }
}

}  // namespace

std::string drawAnalysisFigure(const AnalysisFigure& figure, DocumentKind kind) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, kLeftMm - 5, 16, 4.2, figure.title, -1);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  double y = 24;
  for (const std::string& line : figure.report) {
    drawText(cr, kLeftMm - 5, y, 3, line, -1);
    y += kReportPitchMm;
  }
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The two graphs share what the report leaves, the profile taking the larger part.
  const double room = kPageHeightMm - 12 - (y + 10) - 2 * 24;
  const double profileTop = y + 12;
  const double profileHeight = room * 0.55;
  drawProfile(cr, figure, profileTop, profileHeight);
  drawAberrations(cr, figure, profileTop + profileHeight + 30, room * 0.45);
  return document.finish();
}

}  // namespace couteau
