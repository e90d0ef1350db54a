#include "simulate.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "analysis_report.h"
#include "command_options.h"
#include "cp437.h"
#include "headless.h"
#include "language.h"
#include "named_tests.h"
#include "picture_window.h"
#include "report_text.h"
#include "terminal_picture.h"
#include "whole_file.h"

namespace couteau {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A number with a given count of decimals, and with its sign.
std::string decimals(double value, int count, bool withSign = false) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), withSign ? "%+.*f" : "%.*f", count, value);
  return text.data();
}

// At most that many decimals, without the zeros at the end: 200, 10, 632.8.
std::string shortDecimals(double value, int count) {
  std::string text = decimals(value, count);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

// The conic by name and constant, as the pictures name the perfect target.
std::string targetName(double conic) {
  const std::initializer_list<MessageValue> constant{{"conic", shortDecimals(conic, 4)}};
  // TRANSLATORS: the mirror's target, a conic of constant K.
  if (conic == -1) {
    return translated("paraboloïde (K = {conic})", constant);
  }
  if (conic == 0) {
    return translated("sphère (K = {conic})", constant);
  }
  if (conic < -1) {
    return translated("hyperboloïde (K = {conic})", constant);
  }
  // TRANSLATORS: a prolate (-1 < K < 0) and an oblate (K > 0) ellipsoid.
  return conic < 0 ? translated("ellipsoïde allongé (K = {conic})", constant)
                   : translated("ellipsoïde aplati (K = {conic})", constant);
}

// A name and what it names, on a line of the report or over a picture.
std::string named(const std::string& name, const std::string& value) {
  // TRANSLATORS: a mirror's name ("Miroir mesuré, test 4") and its figures.
  return translated("{name} : {value}", {{"name", name}, {"value", value}});
}

std::string perfectTarget() {
  // TRANSLATORS: the perfect mirror of the target, beside the measured one.
  return translated("Cible parfaite");
}

std::string sourceText(const MeasuredMirror& mirror) {
  return mirror.source == Source::Moving ? translated("source mobile avec le couteau")
                                         : translated("source fixe");
}

std::string mirrorLine(const MeasuredMirror& mirror) {
  // TRANSLATORS: D the diameter, R the radius of curvature, f/ the focal ratio.
  return translated(
      "Miroir D {diameter} mm, R {radius} mm, f/{ratio}, cible {target} ; les distances sur "
      "l'axe depuis le centre de courbure paraxial, positives en s'éloignant du miroir",
      {{"diameter", shortDecimals(mirror.diameterMm, 2)},
       {"radius", shortDecimals(mirror.radiusMm, 2)},
       {"ratio", decimals(mirror.radiusMm / 2 / mirror.diameterMm, 2)},
       {"target", targetName(mirror.targetConic)}});
}

SimulationPanel panelOf(const GreyImage& image, std::string caption, double circleRadiusPx = 0) {
  return {image.widthPx, image.levels, std::move(caption), circleRadiusPx, false};
}

// A mirror's disc, whose dark parts would not show on the black around it without its rim.
SimulationPanel discPanelOf(const GreyImage& image, std::string caption) {
  SimulationPanel panel = panelOf(image, std::move(caption));
  panel.rim = true;
  return panel;
}

// The two mirrors side by side under their names, or the measured one alone.
void addPair(SimulationFigure& figure,
             const SimulationRequest& request,
             const MeasuredMirror& mirror,
             SimulationPanel measured,
             SimulationPanel perfect) {
  if (request.alone) {
    figure.rows.push_back({{}, {std::move(measured)}});
    return;
  }
  figure.columnHeadings = {request.measuredName,
                           named(perfectTarget(), targetName(mirror.targetConic))};
  figure.rows.push_back({{}, {std::move(measured), std::move(perfect)}});
}

std::string kindTitle(SimulationKind kind) {
  switch (kind) {
    case SimulationKind::Foucault:
      return "Foucault";
    case SimulationKind::Ronchi:
      return "Ronchi";
    case SimulationKind::Star:
      // TRANSLATORS: the title of the star test's picture.
      return translated("Étoile");
    case SimulationKind::Spot:
      // TRANSLATORS: the title of the spot diagram's picture.
      return translated("Tache");
  }
  return "";
}

// A star is imaged by a paraboloid, whatever the mirror was figured for.
std::optional<std::string> paraboloidNote(const MeasuredMirror& mirror) {
  if (mirror.targetConic == -1) {
    return std::nullopt;
  }
  return translated(
      "Une étoile est vue par un paraboloïde : le front d'onde est pris contre K = -1, non "
      "contre la cible {target}, qui seule n'en donne pas une image nette",
      {{"target", targetName(mirror.targetConic)}});
}

void addFoucault(Simulation& simulation,
                 const MeasuredMirror& mirror,
                 const SimulationRequest& request) {
  const FoucaultShadows shadows = foucaultShadows(mirror, request.foucault);
  const auto knife = [](double mm) {
    // TRANSLATORS: where the knife stands, from the paraxial centre of curvature.
    return translated("couteau à {knife} mm", {{"knife", decimals(mm, 4, true)}});
  };
  addPair(simulation.figure, request, mirror,
          discPanelOf(shadows.pictures.measured, knife(shadows.measuredKnifeMm)),
          discPanelOf(shadows.pictures.perfect, knife(shadows.perfectKnifeMm)));
  const bool left = request.foucault.side == KnifeSide::Left;
  const std::string slit = shortDecimals(request.foucault.slitUm, 1);
  std::string where;
  if (shadows.zone > 0) {
    const std::initializer_list<MessageValue> values{
        {"zone", std::to_string(shadows.zone)},
        {"radius", decimals(mirror.zoneRadiiMm[static_cast<std::size_t>(shadows.zone - 1)], 2)},
        {"slit", slit},
        {"source", sourceText(mirror)}};
    // TRANSLATORS: the knife at the null of the zone, on each mirror; {source} is "source
    // fixe" or "source mobile avec le couteau".
    where = left ? translated(
                       "Couteau vertical venant de la gauche, au zéro de la zone {zone} "
                       "(rayon {radius} mm) de chaque miroir, fente de {slit} µm, {source}",
                       values)
                 : translated(
                       "Couteau vertical venant de la droite, au zéro de la zone {zone} "
                       "(rayon {radius} mm) de chaque miroir, fente de {slit} µm, {source}",
                       values);
  } else {
    const std::initializer_list<MessageValue> values{
        {"knife", decimals(shadows.measuredKnifeMm, 4, true)},
        {"slit", slit},
        {"source", sourceText(mirror)}};
    where = left ? translated(
                       "Couteau vertical venant de la gauche, à {knife} mm, fente de "
                       "{slit} µm, {source}",
                       values)
                 : translated(
                       "Couteau vertical venant de la droite, à {knife} mm, fente de "
                       "{slit} µm, {source}",
                       values);
  }
  simulation.figure.parameters.push_back(where);
  simulation.report.push_back(where);
  simulation.report.push_back(named(request.measuredName, knife(shadows.measuredKnifeMm)));
  simulation.report.push_back(named(perfectTarget(), knife(shadows.perfectKnifeMm)));
}

void addRonchi(Simulation& simulation,
               const MeasuredMirror& mirror,
               const SimulationRequest& request) {
  const PicturePair bands = ronchiBands(mirror, request.ronchi);
  addPair(simulation.figure, request, mirror, discPanelOf(bands.measured, ""),
          discPanelOf(bands.perfect, ""));
  const double nu = request.ronchi.linesPerMm;
  // TRANSLATORS: the grating's line pairs per inch and per mm.
  const std::string grating =
      request.linesPerInch > 0 ? translated("{perInch} traits par pouce ({perMm} par mm)",
                                            {{"perInch", shortDecimals(request.linesPerInch, 1)},
                                             {"perMm", decimals(nu, 3)}})
                               : translated("{perMm} traits par mm ({perInch} par pouce)",
                                            {{"perMm", shortDecimals(nu, 3)},
                                             {"perInch", decimals(nu * kMillimetresPerInch, 1)}});
  const double offset = request.ronchi.offsetMm;
  const std::initializer_list<MessageValue> values{
      {"grating", grating}, {"offset", decimals(offset, 2, true)}, {"source", sourceText(mirror)}};
  // TRANSLATORS: the grating and where it stands from the centre of curvature.
  const std::string line =
      offset < 0 ? translated(
                       "Réseau de {grating}, traits verticaux, à {offset} mm (en deçà du "
                       "centre de courbure), {source}",
                       values)
      : offset > 0
          ? translated(
                "Réseau de {grating}, traits verticaux, à {offset} mm (au-delà "
                "du centre de courbure), {source}",
                values)
          : translated("Réseau de {grating}, traits verticaux, à {offset} mm, {source}", values);
  simulation.figure.parameters.push_back(line);
  simulation.report.push_back(line);
}

nlohmann::json energyJson(const std::vector<EncircledEnergy>& energies) {
  nlohmann::json list = nlohmann::json::array();
  for (const EncircledEnergy& energy : energies) {
    list.push_back({{"radiusUm", energy.radiusUm}, {"fraction", energy.fraction}});
  }
  return list;
}

// The energy within half, one, one and a half, two, three and four diffraction radii, the
// measured mirror's above the perfect one's; the figures as JSON have every quarter.
void addEnergyTable(std::vector<std::string>& report,
                    const std::vector<EncircledEnergy>& measured,
                    const std::vector<EncircledEnergy>& perfect) {
  constexpr std::array<std::size_t, 6> kQuarters{2, 4, 6, 8, 12, 16};
  // TRANSLATORS: the table of the energy within radii of the star's or the spot's centre: its
  // title, then the labels of its three lines, the radii and the energy of each mirror.
  const std::string title = translated("Énergie encerclée");
  const std::array<std::string, 3> labels{translated("rayon (µm)"), translated("mesuré"),
                                          translated("parfait")};
  const std::size_t titleWidth = std::max<std::size_t>(20, displayWidth(title) + 3);
  std::size_t labelWidth = 10;
  for (const std::string& label : labels) {
    labelWidth = std::max(labelWidth, displayWidth(label));
  }
  const auto padded = [](const std::string& text, std::size_t width) {
    return text + std::string(width - std::min(width, displayWidth(text)), ' ');
  };
  std::string radii = padded(title, titleWidth) + padded(labels[0], labelWidth);
  std::string measuredLine = std::string(titleWidth, ' ') + padded(labels[1], labelWidth);
  std::string perfectLine = std::string(titleWidth, ' ') + padded(labels[2], labelWidth);
  for (const std::size_t quarter : kQuarters) {
    std::array<char, 32> cell{};
    std::snprintf(cell.data(), cell.size(), "%8.3f", measured[quarter - 1].radiusUm);
    radii += cell.data();
    std::snprintf(cell.data(), cell.size(), "%6.1f %%", 100 * measured[quarter - 1].fraction);
    measuredLine += cell.data();
    std::snprintf(cell.data(), cell.size(), "%6.1f %%", 100 * perfect[quarter - 1].fraction);
    perfectLine += cell.data();
  }
  report.insert(report.end(), {radii, measuredLine, perfectLine});
}

std::string inDiffractionRadius(const std::vector<EncircledEnergy>& energies) {
  // The fourth radius is p itself.
  // TRANSLATORS: p is the diffraction radius, 1.22 lambda f/D.
  // xgettext:no-c-format
  return translated("{percent} % de l'énergie dans p",
                    {{"percent", decimals(100 * energies[3].fraction, 1)}});
}

std::string starFiguresText(const StarFigures& figures) {
  const std::string strehl = decimals(figures.strehl, 3);
  const std::string energy = inDiffractionRadius(figures.encircledEnergy);
  if (!figures.firstDarkRingUm) {
    return translated("Strehl {strehl}, premier anneau sombre introuvable dans 4 p, {energy}",
                      {{"strehl", strehl}, {"energy", energy}});
  }
  return translated(
      "Strehl {strehl}, premier anneau sombre à {ring} µm, {energy}",
      {{"strehl", strehl}, {"ring", decimals(*figures.firstDarkRingUm, 2)}, {"energy", energy}});
}

// The figures of the star or the spot, the test and its optics first.
nlohmann::json opticsJson(const MeasuredMirror& mirror,
                          const SimulationRequest& request,
                          double pUm) {
  return {{"kind", request.kind == SimulationKind::Star ? "star" : "spot"},
          {"test",
           request.test.number > 0 ? nlohmann::json(request.test.number) : nlohmann::json(nullptr)},
          {"file",
           request.test.file.empty() ? nlohmann::json(nullptr) : nlohmann::json(request.test.file)},
          {"diameterMm", mirror.diameterMm},
          {"radiusMm", mirror.radiusMm},
          {"focalRatio", mirror.radiusMm / 2 / mirror.diameterMm},
          {"obstructionMm", mirror.obstructionMm},
          {"targetConic", mirror.targetConic},
          {"wavelengthNm", request.star.wavelengthNm},
          {"diffractionRadiusUm", pUm}};
}

std::string defocusCaption(const StarView& view) {
  const std::string width = decimals(view.halfWidthUm, 1);
  // TRANSLATORS: under a picture of the star, in focus or out of it by waves, and the field
  // the picture spans.
  if (view.defocusWaves == 0) {
    return translated("au foyer, champ ±{width} µm", {{"width", width}});
  }
  const std::initializer_list<MessageValue> values{
      {"waves", shortDecimals(std::fabs(view.defocusWaves), 2)}, {"width", width}};
  return view.defocusWaves < 0 ? translated("{waves} λ en deçà, champ ±{width} µm", values)
                               : translated("{waves} λ au-delà, champ ±{width} µm", values);
}

void addStar(Simulation& simulation,
             const MeasuredMirror& mirror,
             const SimulationRequest& request) {
  const StarTest star = starTest(mirror, request.star);
  SimulationFigure& figure = simulation.figure;
  if (request.alone) {
    figure.rows.push_back({{}, {panelOf(star.views.front().pictures.measured, "")}});
  } else {
    SimulationRow measured{
        named(request.measuredName, "Strehl " + decimals(star.measured.strehl, 3)), {}};
    // TRANSLATORS: the perfect mirror of the target, named by its conic.
    SimulationRow perfect{
        named(translated("Cible parfaite, {target}", {{"target", targetName(mirror.targetConic)}}),
              "Strehl " + decimals(star.perfect.strehl, 3)),
        {}};
    for (const StarView& view : star.views) {
      measured.panels.push_back(panelOf(view.pictures.measured, defocusCaption(view)));
      perfect.panels.push_back(panelOf(view.pictures.perfect, defocusCaption(view)));
    }
    figure.rows = {std::move(measured), std::move(perfect)};
  }
  // TRANSLATORS: the star's wavelength, the central obstruction's diameter and the diffraction
  // radius p; the picture in focus shows the intensity's square root.
  const std::string optics = translated(
      "λ {wavelength} nm, obstruction {obstruction} mm, p = 1.22 λ f/D = {p} µm ; au foyer la "
      "racine de l'intensité, hors foyer l'intensité",
      {{"wavelength", shortDecimals(request.star.wavelengthNm, 1)},
       {"obstruction", shortDecimals(mirror.obstructionMm, 1)},
       {"p", decimals(star.diffractionRadiusUm, 3)}});
  figure.parameters.push_back(optics);
  simulation.report.push_back(optics);
  const std::string measuredLine = named(request.measuredName, starFiguresText(star.measured));
  const std::string perfectLine = named(perfectTarget(), starFiguresText(star.perfect));
  figure.parameters.push_back(measuredLine);
  simulation.report.push_back(measuredLine);
  simulation.report.push_back(perfectLine);
  if (const std::optional<std::string> note = paraboloidNote(mirror)) {
    figure.parameters.push_back(*note);
    simulation.report.push_back(*note);
  }
  addEnergyTable(simulation.report, star.measured.encircledEnergy, star.perfect.encircledEnergy);
  const auto figuresJson = [](const StarFigures& figures) {
    return nlohmann::json{
        {"strehl", figures.strehl},
        {"firstDarkRingUm", figures.firstDarkRingUm ? nlohmann::json(*figures.firstDarkRingUm)
                                                    : nlohmann::json(nullptr)},
        {"encircledEnergy", energyJson(figures.encircledEnergy)}};
  };
  nlohmann::json json = opticsJson(mirror, request, star.diffractionRadiusUm);
  json.update(figuresJson(star.measured));
  json["perfect"] = figuresJson(star.perfect);
  simulation.json = json.dump(2);
}

void addSpot(Simulation& simulation,
             const MeasuredMirror& mirror,
             const SimulationRequest& request) {
  const SpotDiagram spot = spotDiagram(mirror, {request.star.wavelengthNm, request.star.sizePx});
  const double circlePx = spot.diffractionRadiusUm / (2 * spot.halfWidthUm) * request.star.sizePx;
  const auto caption = [&spot](const SpotFigures& figures) {
    // TRANSLATORS: under a spot diagram: its RMS radius and the field the picture spans.
    return translated(
        "RMS {rms} µm, champ ±{width} µm",
        {{"rms", decimals(figures.rmsSpotUm, 2)}, {"width", decimals(spot.halfWidthUm, 1)}});
  };
  addPair(simulation.figure, request, mirror,
          panelOf(spot.pictures.measured, caption(spot.measured), circlePx),
          panelOf(spot.pictures.perfect, caption(spot.perfect), circlePx));
  // TRANSLATORS: how the spot diagram is drawn; p is the diffraction radius, drawn as a circle.
  const std::string optics = translated(
      "Rayons tracés des aberrations transversales, au foyer de la plus petite tache RMS ; "
      "cercle : p = 1.22 λ f/D = {p} µm à {wavelength} nm, obstruction {obstruction} mm",
      {{"p", decimals(spot.diffractionRadiusUm, 3)},
       {"wavelength", shortDecimals(request.star.wavelengthNm, 1)},
       {"obstruction", shortDecimals(mirror.obstructionMm, 1)}});
  const auto figuresText = [](const SpotFigures& figures) {
    // TRANSLATORS: the spot's RMS radius at the focus where it is least, that focus from the
    // paraxial one.
    return translated("RMS {rms} µm au foyer {shift} µm du foyer paraxial, {energy}",
                      {{"rms", decimals(figures.rmsSpotUm, 2)},
                       {"shift", decimals(figures.focusShiftUm, 1, true)},
                       {"energy", inDiffractionRadius(figures.encircledEnergy)}});
  };
  simulation.figure.parameters.push_back(optics);
  simulation.report.push_back(optics);
  simulation.report.push_back(named(request.measuredName, figuresText(spot.measured)));
  simulation.report.push_back(named(perfectTarget(), figuresText(spot.perfect)));
  if (const std::optional<std::string> note = paraboloidNote(mirror)) {
    simulation.figure.parameters.push_back(*note);
    simulation.report.push_back(*note);
  }
  addEnergyTable(simulation.report, spot.measured.encircledEnergy, spot.perfect.encircledEnergy);
  const auto figuresJson = [](const SpotFigures& figures) {
    return nlohmann::json{{"rmsSpotUm", figures.rmsSpotUm},
                          {"focusShiftUm", figures.focusShiftUm},
                          {"encircledEnergy", energyJson(figures.encircledEnergy)}};
  };
  nlohmann::json json = opticsJson(mirror, request, spot.diffractionRadiusUm);
  json.update(figuresJson(spot.measured));
  json["perfect"] = figuresJson(spot.perfect);
  simulation.json = json.dump(2);
}

}  // namespace

Simulation simulate(const MeasuredMirror& mirror, const SimulationRequest& request) {
  Simulation simulation;
  simulation.figure.title = kindTitle(request.kind) + " -- " + request.heading;
  simulation.figure.alone = request.alone;
  simulation.report.push_back(simulation.figure.title);
  switch (request.kind) {
    case SimulationKind::Foucault:
      addFoucault(simulation, mirror, request);
      break;
    case SimulationKind::Ronchi:
      addRonchi(simulation, mirror, request);
      break;
    case SimulationKind::Star:
      addStar(simulation, mirror, request);
      break;
    case SimulationKind::Spot:
      addSpot(simulation, mirror, request);
      break;
  }
  simulation.figure.parameters.insert(simulation.figure.parameters.begin(),
                                      simulation.figure.title);
  simulation.figure.parameters.push_back(mirrorLine(mirror));
  simulation.report.push_back(mirrorLine(mirror));
  return simulation;
}

namespace {

struct SimulateValues {
  std::string kind;
  std::optional<std::string> test;
  std::optional<std::string> journal;
  std::optional<std::string> knife;
  std::optional<std::string> zone;
  std::optional<std::string> side;
  std::optional<std::string> slit;
  std::optional<std::string> lpi;
  std::optional<std::string> lpmm;
  std::optional<std::string> offset;
  std::optional<std::string> defocus;
  std::optional<std::string> wavelength;
  std::optional<std::string> obstruction;
  std::optional<std::string> source;
  std::optional<std::string> size;
  PageFiles pages;
  std::optional<std::string> graphics;
  bool alone = false;
  bool window = false;
  bool json = false;
};

int wholeNumberOf(const std::string& option, const std::string& text, int lowest, int highest) {
  const std::optional<int> value = readWholeNumber(text);
  if (!value || *value < lowest || *value > highest) {
    throw std::invalid_argument(
        translated("{option} {value}: a whole number from {lowest} to {highest}",
                   {{"option", option},
                    {"value", text},
                    {"lowest", std::to_string(lowest)},
                    {"highest", std::to_string(highest)}}));
  }
  return *value;
}

SimulationKind kindOf(const std::string& name) {
  const std::pair<const char*, SimulationKind> kinds[] = {{"foucault", SimulationKind::Foucault},
                                                          {"ronchi", SimulationKind::Ronchi},
                                                          {"star", SimulationKind::Star},
                                                          {"spot", SimulationKind::Spot}};
  for (const auto& [word, kind] : kinds) {
    if (name == word) {
      return kind;
    }
  }
  throw std::invalid_argument(
      translated("'{kind}': foucault, ronchi, star or spot", {{"kind", name}}));
}

// Each option of one kind or two is refused with the others.
void checkOptionsOfKind(const SimulateValues& values, SimulationKind kind) {
  using Kinds = std::vector<SimulationKind>;
  const Kinds foucault{SimulationKind::Foucault};
  const Kinds ronchi{SimulationKind::Ronchi};
  const Kinds star{SimulationKind::Star};
  const Kinds figures{SimulationKind::Star, SimulationKind::Spot};
  // Why the option is refused with another kind, by the kinds it is of.
  const auto refusal = [](const char* option, const Kinds& kinds) {
    const std::initializer_list<MessageValue> values{{"option", option}};
    if (kinds.size() > 1) {
      return translated("{option} is an option of star and spot only", values);
    }
    switch (kinds.front()) {
      case SimulationKind::Foucault:
        return translated("{option} is an option of foucault only", values);
      case SimulationKind::Ronchi:
        return translated("{option} is an option of ronchi only", values);
      default:
        return translated("{option} is an option of star only", values);
    }
  };
  const std::tuple<const char*, bool, Kinds> options[] = {
      {"--knife", values.knife.has_value(), foucault},
      {"--zone", values.zone.has_value(), foucault},
      {"--side", values.side.has_value(), foucault},
      {"--slit", values.slit.has_value(), foucault},
      {"--lpi", values.lpi.has_value(), ronchi},
      {"--lpmm", values.lpmm.has_value(), ronchi},
      {"--offset", values.offset.has_value(), ronchi},
      {"--defocus", values.defocus.has_value(), star},
      {"--wavelength", values.wavelength.has_value(), figures},
      {"--obstruction", values.obstruction.has_value(), figures},
      {"--json", values.json, figures},
  };
  for (const auto& [name, given, kinds] : options) {
    if (given && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
      throw std::invalid_argument(refusal(name, kinds));
    }
  }
  if (values.knife && values.zone) {
    throw std::invalid_argument(translated("--knife and --zone both place the knife: give one"));
  }
  if (values.lpi && values.lpmm) {
    throw std::invalid_argument(translated("--lpi and --lpmm both give the grating: give one"));
  }
  if (values.json && (values.pages.any() || values.window)) {
    throw std::invalid_argument(translated("--json gives the figures alone, without a picture"));
  }
}

AnalysisOptions analysisOptionsOf(const SimulateValues& values, double wavelengthNm) {
  AnalysisOptions options;
  options.wavelengthNm = wavelengthNm;
  if (values.obstruction) {
    options.obstructionMm = decimalOption("--obstruction", *values.obstruction);
  }
  return options;
}

void fillRequest(const SimulateValues& values,
                 const MeasuredMirror& mirror,
                 double wavelengthNm,
                 SimulationRequest& request) {
  const int size = values.size ? wholeNumberOf("--size", *values.size, 16, 4096) : 512;
  request.alone = values.alone;
  FoucaultSetting& foucault = request.foucault;
  foucault.sizePx = size;
  if (values.knife) {
    foucault.knifeMm = decimalOption("--knife", *values.knife);
    if (std::fabs(*foucault.knifeMm) >= mirror.radiusMm / 2) {
      // TRANSLATORS: {limit} is half the radius of curvature.
      throw std::invalid_argument(translated(
          "--knife {value}: less than {limit} mm from the centre of curvature, on either side",
          {{"value", *values.knife}, {"limit", shortDecimals(mirror.radiusMm / 2, 2)}}));
    }
  }
  if (values.zone) {
    foucault.zone =
        wholeNumberOf("--zone", *values.zone, 1, static_cast<int>(mirror.zoneRadiiMm.size()));
  }
  if (values.side && *values.side != "left" && *values.side != "right") {
    throw std::invalid_argument(
        translated("--side {value}: left or right", {{"value", *values.side}}));
  }
  foucault.side = values.side == "right" ? KnifeSide::Right : KnifeSide::Left;
  if (values.slit) {
    foucault.slitUm = decimalOption("--slit", *values.slit);
    if (!(foucault.slitUm > 0 && foucault.slitUm <= 10000)) {
      throw std::invalid_argument(
          translated("--slit {value}: a width of more than 0 and at most 10000 µm",
                     {{"value", *values.slit}}));
    }
  }

  RonchiSetting& ronchi = request.ronchi;
  ronchi.sizePx = size;
  request.linesPerInch = values.lpmm ? 0 : 100;
  if (values.lpi) {
    request.linesPerInch = decimalOption("--lpi", *values.lpi);
  }
  ronchi.linesPerMm = values.lpmm ? decimalOption("--lpmm", *values.lpmm)
                                  : request.linesPerInch / kMillimetresPerInch;
  // At most 1000 line pairs per mm, each limit in the unit given.
  if (values.lpmm && !(ronchi.linesPerMm > 0 && ronchi.linesPerMm <= 1000)) {
    throw std::invalid_argument(
        translated("--lpmm {value}: more than 0 and at most 1000 line pairs per mm",
                   {{"value", *values.lpmm}}));
  }
  if (values.lpi && !(request.linesPerInch > 0 && request.linesPerInch <= 25400)) {
    throw std::invalid_argument(
        translated("--lpi {value}: more than 0 and at most 25400 line pairs per inch",
                   {{"value", *values.lpi}}));
  }
  // By default four line pairs across a sphere, inside the centre of curvature: a source that
  // moves with the grating doubles them.
  const double doubling = mirror.source == Source::Moving ? 2 : 1;
  ronchi.offsetMm = values.offset
                        ? decimalOption("--offset", *values.offset)
                        : -std::round(10 * 4 * mirror.radiusMm /
                                      (mirror.diameterMm * ronchi.linesPerMm * doubling)) /
                              10;

  StarSetting& star = request.star;
  star.sizePx = size;
  star.wavelengthNm = wavelengthNm;
  const double defocus = values.defocus ? decimalOption("--defocus", *values.defocus) : 4;
  if (!(std::fabs(defocus) <= 100)) {
    throw std::invalid_argument(
        translated("--defocus {value}: within 100 waves of focus", {{"value", *values.defocus}}));
  }
  // Alone, one picture: in focus, or at the defocus given, its sign telling the side.
  if (values.alone) {
    star.defocusWaves = {values.defocus ? defocus : 0};
  } else if (defocus == 0) {
    star.defocusWaves = {0};
  } else {
    star.defocusWaves = {-std::fabs(defocus), 0, std::fabs(defocus)};
  }
}

GreyPicture pictureOf(const SimulationPanel& panel) {
  return {panel.sizePx, panel.sizePx, panel.levels};
}

std::string centred(const std::string& text, std::size_t width) {
  const std::size_t columns = displayWidth(text);
  const std::size_t left = width > columns ? (width - columns) / 2 : 0;
  return std::string(left, ' ') + text +
         std::string(width > columns + left ? width - columns - left : 0, ' ');
}

// Texts side by side, each cut between words into lines of width columns, centred there.
std::vector<std::string> besideEachOther(const std::vector<std::string>& texts,
                                         std::size_t width,
                                         const std::string& gap) {
  std::vector<std::vector<std::string>> columns;
  std::size_t most = 0;
  for (const std::string& text : texts) {
    std::vector<std::string>& lines = columns.emplace_back();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
      if (lines.empty() || displayWidth(lines.back()) + 1 + displayWidth(word) > width) {
        lines.push_back(word);
      } else {
        lines.back() += " " + word;
      }
    }
    most = std::max(most, lines.size());
  }
  std::vector<std::string> result;
  for (std::size_t y = 0; y < most; ++y) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      line += (c == 0 ? "" : gap) + centred(y < columns[c].size() ? columns[c][y] : "", width);
    }
    result.push_back(line);
  }
  return result;
}

// The rows lines take in a terminal of that many columns, each long line folded.
int rowsOf(const std::vector<std::string>& lines, int columns) {
  int rows = 0;
  for (const std::string& line : lines) {
    rows +=
        std::max(1, static_cast<int>((displayWidth(line) + static_cast<std::size_t>(columns) - 1) /
                                     static_cast<std::size_t>(columns)));
  }
  return rows;
}

// The pictures in braille, row by row, each picture square on the terminal, their names and
// captions as text about them.
std::vector<std::string> brailleFigure(const SimulationFigure& figure,
                                       const PictureTerminal::Area& area,
                                       int rowsForPictures) {
  std::size_t columns = 0;
  for (const SimulationRow& row : figure.rows) {
    columns = std::max(columns, row.panels.size());
  }
  // Two dots a cell across, four down; a dot as tall as the cell's quarter.
  const double aspect = area.cellHeightPx / 4.0 / (area.cellWidthPx / 2.0);
  const auto panelColumns = static_cast<int>((area.columns - 2 * (static_cast<int>(columns) - 1)) /
                                             static_cast<int>(columns));
  // Headings and captions of two lines, a label over each row.
  const int textRows = (figure.columnHeadings.empty() ? 0 : 2) + 3;
  const int rowsEach =
      std::max(2, (rowsForPictures - textRows * static_cast<int>(figure.rows.size())) /
                      static_cast<int>(figure.rows.size()));
  const int dotsAcross =
      std::max(2, std::min(2 * panelColumns, static_cast<int>(std::floor(4 * rowsEach * aspect))));
  const auto width = static_cast<std::size_t>((dotsAcross + 1) / 2);
  const std::string gap = "  ";
  std::vector<std::string> lines = besideEachOther(figure.columnHeadings, width, gap);
  for (const SimulationRow& row : figure.rows) {
    if (!row.label.empty()) {
      lines.push_back(row.label);
    }
    std::vector<std::vector<std::string>> pictures;
    std::vector<std::string> captions;
    for (const SimulationPanel& panel : row.panels) {
      pictures.push_back(brailleLines(
          fitted(pictureOf(panel), dotsAcross, static_cast<int>(4 * rowsEach), aspect)));
      captions.push_back(panel.caption);
    }
    for (std::size_t y = 0; y < pictures.front().size(); ++y) {
      std::string line;
      for (std::size_t p = 0; p < pictures.size(); ++p) {
        line += (p == 0 ? "" : gap) + (y < pictures[p].size() ? pictures[p][y] : "");
      }
      lines.push_back(line);
    }
    for (const std::string& line : besideEachOther(captions, width, gap)) {
      lines.push_back(line);
    }
  }
  return lines;
}

void showInTerminal(PictureTerminal& terminal,
                    const Simulation& simulation,
                    std::vector<std::string> report) {
  const PictureTerminal::Area area = terminal.area();
  // The picture takes what the report leaves of the screen, half of it at least.
  const int rows = std::max(area.rows / 2, area.rows - 1 - rowsOf(report, area.columns));
  if (area.sixel) {
    const GreyRaster raster = rasterOfSimulationFigure(simulation.figure);
    const GreyPicture picture = fitted({raster.widthPx, raster.heightPx, raster.levels},
                                       area.columns * area.cellWidthPx, rows * area.cellHeightPx);
    if (terminal.showSixel(picture, report)) {
      return;
    }
  }
  std::vector<std::string> lines = brailleFigure(simulation.figure, area, rows);
  lines.insert(lines.end(), report.begin(), report.end());
  terminal.showLines(lines);
}

// The test to simulate: its mirror as measured, and how the pictures and the report name it.
struct TestToSimulate {
  MeasuredMirror mirror;
  TestHeading heading;
  std::string title;  // the test and its mirror, as the analysis names them
};

// The journal's test or the test file named (the journal's last test by default), its mirror
// from the analysis of `analyse`.
TestToSimulate testToSimulate(const SimulateValues& values, const AnalysisOptions& options) {
  std::vector<std::string> names;
  if (values.test) {
    names.push_back(*values.test);
  }
  std::vector<Measurement> tests;
  std::vector<TestHeading> headings;
  readNamedTests("simulate", names, values.journal, values.source, tests, headings);
  const TestHeading& heading = headings.front();
  Analysis analysis;
  try {
    analysis = analyse(tests, options);
  } catch (const AnalysisError& error) {
    throw std::invalid_argument(testNamed(heading) + ": " + error.what());
  }
  return {measuredMirror(analysis), heading, analysisHeading(analysis, headings)};
}

int runSimulate(const SimulateValues& values) {
  try {
    const SimulationKind kind = kindOf(values.kind);
    checkOptionsOfKind(values, kind);
    std::optional<TerminalGraphics> graphics;
    if (values.graphics) {
      const std::string& name = *values.graphics;
      if (name != "auto" && name != "sixel" && name != "braille") {
        throw std::invalid_argument(
            translated("--graphics {value}: auto, sixel or braille", {{"value", name}}));
      }
      graphics = name == "sixel"     ? TerminalGraphics::Sixel
                 : name == "braille" ? TerminalGraphics::Braille
                                     : TerminalGraphics::Auto;
    }
    // Refused before the report is printed, which it would follow.
    if (values.window) {
      std::string error;
      if (!pictureWindowCanOpen(error)) {
        throw std::invalid_argument(error);
      }
    }
    const double wavelengthNm = values.wavelength ? wavelengthOption(*values.wavelength) : 560;
    const AnalysisOptions options = analysisOptionsOf(values, wavelengthNm);
    const TestToSimulate test = testToSimulate(values, options);
    const MeasuredMirror& mirror = test.mirror;

    // Asked at once, answered while the pictures are worked out.
    std::unique_ptr<PictureTerminal> terminal;
    if (!values.pages.any() && !values.window && !values.json) {
      terminal = PictureTerminal::open(graphics.value_or(TerminalGraphics::Auto));
    } else if (graphics) {
      throw std::invalid_argument(translated("--graphics is for the picture in the terminal"));
    }

    SimulationRequest request;
    request.kind = kind;
    request.test = test.heading;
    request.heading = test.title;
    // TRANSLATORS: the name of the measured mirror in the pictures and the report.
    request.measuredName =
        test.heading.file.empty()
            ? translated("Miroir mesuré, test {number}",
                         {{"number", std::to_string(test.heading.number)}})
            : translated(
                  "Miroir mesuré, {file}",
                  {{"file",
                    printableText(std::filesystem::path(test.heading.file).filename().string())}});
    fillRequest(values, mirror, options.wavelengthNm, request);
    Simulation simulation;
    try {
      simulation = simulate(mirror, request);
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(testNamed(test.heading) + ": " + error.what());
    }

    writePages(values.pages,
               [&](DocumentKind documentKind) {
                 // The PNG holds the figure's own grey pixels.
                 if (documentKind == DocumentKind::Png) {
                   const GreyRaster raster = rasterOfSimulationFigure(simulation.figure);
                   return encodeGreyPng(raster.widthPx, raster.heightPx, raster.levels);
                 }
                 return drawSimulationFigure(simulation.figure, documentKind);
               },
               {DocumentKind::Png, DocumentKind::Pdf, DocumentKind::Svg});
    if (values.json) {
      std::cout << simulation.json << "\n";
      return 0;
    }
    if (terminal) {
      showInTerminal(*terminal, simulation, simulation.report);
      return 0;
    }
    for (const std::string& line : simulation.report) {
      std::cout << line << "\n";
    }
    if (values.window) {
      std::cout.flush();
      const GreyRaster raster = rasterOfSimulationFigure(simulation.figure);
      std::string error;
      const int status = showPictureWindow(raster.levels, raster.widthPx, raster.heightPx,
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
  command
      .add_option("--knife", values->knife,
                  translated("foucault: the knife from the paraxial centre of curvature"))
      ->type_name("MM");
  command
      .add_option(
          "--zone", values->zone,
          translated("foucault: the knife at the null of zone K (default: the middle zone)"))
      ->type_name("K");
  command
      .add_option("--side", values->side,
                  translated("foucault: the knife from the left or the right"))
      ->type_name("SIDE");
  command.add_option("--slit", values->slit, translated("foucault: the slit's width (10)"))
      ->type_name("UM");
  command
      .add_option("--lpi", values->lpi,
                  translated("ronchi: line pairs per inch of the grating (100)"))
      ->type_name("N");
  command
      .add_option("--lpmm", values->lpmm, translated("ronchi: line pairs per mm of the grating"))
      ->type_name("N");
  command
      .add_option("--offset", values->offset,
                  translated("ronchi: the grating from the centre of curvature, negative inside"))
      ->type_name("MM");
  command
      .add_option("--defocus", values->defocus,
                  translated("star: the rings this many waves inside and outside focus (4)"))
      ->type_name("WAVES");
  command
      .add_option("--wavelength", values->wavelength,
                  translated("star, spot: lambda, 200 to 2000 (560)"))
      ->type_name("NM");
  command
      .add_option("--obstruction", values->obstruction,
                  translated("the central obstruction's diameter, for the star and the spot"))
      ->type_name("MM");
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
