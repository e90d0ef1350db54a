#include "analysis_figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cairo_document.h"
#include "graph_frame.h"

namespace couteau {

namespace {

constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kLeftMm = 25;
constexpr double kRightMm = 15;
constexpr double kReportPitchMm = 4.4;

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
    drawText(cr, edge, frame.top - 1, kLabelMm, std::string("H").append(std::to_string(i + 1)));
  }
  drawAxes(cr, frame, "rayon (mm)", "µm");
  if (figure.zones.front().spreadUm > 0) {
    drawText(cr, kLeftMm, top + height + 12, kLabelMm,
             "barres : écart type des lectures de la zone, en aberration", -1);
  }
}

}  // namespace

extern "C" void couteau_draw_analysis_figure(const AnalysisFigure& figure,
                                             DocumentKind kind,
                                             std::string& bytes) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, kLeftMm - 5, 16, 4.2, figure.title, -1);
  cairo_set_font_face(cr, monospaceFace());
  double y = 24;
  for (const std::string& line : figure.report) {
    drawText(cr, kLeftMm - 5, y, 3, line, -1);
    y += kReportPitchMm;
  }
  cairo_set_font_face(cr, sansFace());
  // The two graphs share what the report leaves, the profile taking the larger part.
  const double room = kPageHeightMm - 12 - (y + 10) - 2 * 24;
  const double profileTop = y + 12;
  const double profileHeight = room * 0.55;
  drawProfile(cr, figure, profileTop, profileHeight);
  drawAberrations(cr, figure, profileTop + profileHeight + 30, room * 0.45);
  bytes = document.finish();
}

}  // namespace couteau
