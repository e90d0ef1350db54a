#include "simulation_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "cp437.h"
#include "language.h"
#include "measurement.h"
#include "number_text.h"
#include "text_columns.h"

namespace couteau {

namespace {

// The conic by name and constant, as the pictures name the perfect target.
std::string targetName(double conic) {
  const std::initializer_list<MessageValue> constant{{"conic", trimmedAsPrintf(conic, 4)}};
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
      {{"diameter", trimmedAsPrintf(mirror.diameterMm, 2)},
       {"radius", trimmedAsPrintf(mirror.radiusMm, 2)},
       {"ratio", fixedAsPrintf(mirror.radiusMm / 2 / mirror.diameterMm, 2)},
       {"target", targetName(mirror.targetConic)}});
}

SimulationPanel panelOf(GreyPicture picture, std::string caption, double circleRadiusPx = 0) {
  return {std::move(picture), std::move(caption), circleRadiusPx, false};
}

// A mirror's disc, whose dark parts would not show on the black around it without its rim.
SimulationPanel discPanelOf(GreyPicture picture, std::string caption) {
  return {std::move(picture), std::move(caption), 0, true};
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
  FoucaultShadows shadows = foucaultShadows(mirror, request.foucault);
  const auto knife = [](double mm) {
    // TRANSLATORS: where the knife stands, from the paraxial centre of curvature.
    return translated("couteau à {knife} mm", {{"knife", fixedWithSign(mm, 4)}});
  };
  addPair(simulation.figure, request, mirror,
          discPanelOf(std::move(shadows.pictures.measured), knife(shadows.measuredKnifeMm)),
          discPanelOf(std::move(shadows.pictures.perfect), knife(shadows.perfectKnifeMm)));
  const bool left = request.foucault.side == KnifeSide::Left;
  const std::string slit = trimmedAsPrintf(request.foucault.slitUm, 1);
  std::string where;
  if (shadows.zone > 0) {
    const std::initializer_list<MessageValue> values{
        {"zone", std::to_string(shadows.zone)},
        {"radius",
         fixedAsPrintf(mirror.zoneRadiiMm[static_cast<std::size_t>(shadows.zone - 1)], 2)},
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
        {"knife", fixedWithSign(shadows.measuredKnifeMm, 4)},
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
  PicturePair bands = ronchiBands(mirror, request.ronchi);
  addPair(simulation.figure, request, mirror, discPanelOf(std::move(bands.measured), ""),
          discPanelOf(std::move(bands.perfect), ""));
  const double nu = request.ronchi.linesPerMm;
  // TRANSLATORS: the grating's line pairs per inch and per mm.
  const std::string grating =
      request.linesPerInch > 0 ? translated("{perInch} traits par pouce ({perMm} par mm)",
                                            {{"perInch", trimmedAsPrintf(request.linesPerInch, 1)},
                                             {"perMm", fixedAsPrintf(nu, 3)}})
                               : translated("{perMm} traits par mm ({perInch} par pouce)",
                                            {{"perMm", trimmedAsPrintf(nu, 3)},
                                             {"perInch", fixedAsPrintf(nu * kMmPerInch, 1)}});
  const double offset = request.ronchi.offsetMm;
  const std::initializer_list<MessageValue> values{
      {"grating", grating}, {"offset", fixedWithSign(offset, 2)}, {"source", sourceText(mirror)}};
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
  std::string radii = padded(title, titleWidth) + padded(labels[0], labelWidth);
  std::string measuredLine = std::string(titleWidth, ' ') + padded(labels[1], labelWidth);
  std::string perfectLine = std::string(titleWidth, ' ') + padded(labels[2], labelWidth);
  const auto percentCell = [](double fraction) {
    return rightAligned(fixedAsPrintf(100 * fraction, 1), 6) + " %";
  };
  for (const std::size_t quarter : kQuarters) {
    radii += rightAligned(fixedAsPrintf(measured[quarter - 1].radiusUm, 3), 8);
    measuredLine += percentCell(measured[quarter - 1].fraction);
    perfectLine += percentCell(perfect[quarter - 1].fraction);
  }
  report.insert(report.end(), {radii, measuredLine, perfectLine});
}

std::string inDiffractionRadius(const std::vector<EncircledEnergy>& energies) {
  // The fourth radius is p itself.
  // TRANSLATORS: p is the diffraction radius, 1.22 lambda f/D.
  // xgettext:no-c-format
  return translated("{percent} % de l'énergie dans p",
                    {{"percent", fixedAsPrintf(100 * energies[3].fraction, 1)}});
}

std::string starStrehl(double strehl) {
  // TRANSLATORS: the Strehl ratio of the star's image, against the paraboloid.
  return translated("Strehl de l'étoile {strehl}", {{"strehl", fixedAsPrintf(strehl, 3)}});
}

std::string starFiguresText(const StarFigures& figures) {
  const std::string strehl = starStrehl(figures.strehl);
  const std::string energy = inDiffractionRadius(figures.encircledEnergy);
  // TRANSLATORS: {strehl} is "Strehl de l'étoile 0.824".
  if (!figures.firstDarkRingUm) {
    return translated("{strehl}, premier anneau sombre introuvable dans 4 p, {energy}",
                      {{"strehl", strehl}, {"energy", energy}});
  }
  return translated("{strehl}, premier anneau sombre à {ring} µm, {energy}",
                    {{"strehl", strehl},
                     {"ring", fixedAsPrintf(*figures.firstDarkRingUm, 2)},
                     {"energy", energy}});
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

// How much brighter than the perfect image in focus an image out of focus is drawn, its
// brightest white: "×1.00", "×12.5", "×158", "×24700".
std::string gainText(double peak) {
  const double gain = 1 / peak;
  return "×" + (gain < 100 ? significant(gain, 3) : fixedAsPrintf(gain, 0));
}

std::string defocusCaption(const StarView& view, double peak) {
  const std::string width = fixedAsPrintf(view.halfWidthUm, 1);
  // TRANSLATORS: under a picture of the star, in focus or out of it by waves, and the field
  // the picture spans; out of focus, {gain} is how much the picture was brightened ("×12.5").
  if (view.defocusWaves == 0) {
    return translated("au foyer, champ ±{width} µm", {{"width", width}});
  }
  const std::initializer_list<MessageValue> values{
      {"waves", trimmedAsPrintf(std::fabs(view.defocusWaves), 2)},
      {"width", width},
      {"gain", gainText(peak)}};
  return view.defocusWaves < 0 ? translated("{waves} λ en deçà, champ ±{width} µm, {gain}", values)
                               : translated("{waves} λ au-delà, champ ±{width} µm, {gain}", values);
}

void addStar(Simulation& simulation,
             const MeasuredMirror& mirror,
             const SimulationRequest& request) {
  StarTest star = starTest(mirror, request.star);
  SimulationFigure& figure = simulation.figure;
  if (request.alone) {
    figure.rows.push_back({{}, {panelOf(std::move(star.views.front().pictures.measured), "")}});
  } else {
    SimulationRow measured{named(request.measuredName, starStrehl(star.measured.strehl)), {}};
    // TRANSLATORS: the perfect mirror of the target, named by its conic.
    SimulationRow perfect{
        named(translated("Cible parfaite, {target}", {{"target", targetName(mirror.targetConic)}}),
              starStrehl(star.perfect.strehl)),
        {}};
    for (StarView& view : star.views) {
      measured.panels.push_back(
          panelOf(std::move(view.pictures.measured), defocusCaption(view, view.peaks.measured)));
      perfect.panels.push_back(
          panelOf(std::move(view.pictures.perfect), defocusCaption(view, view.peaks.perfect)));
    }
    figure.rows = {std::move(measured), std::move(perfect)};
  }
  // TRANSLATORS: the star's wavelength, the central obstruction's diameter and the diffraction
  // radius p; the picture in focus shows the intensity's square root, each out of focus its
  // intensity brightened as the "×12.5" under it says.
  const std::string optics = translated(
      "λ {wavelength} nm, obstruction {obstruction} mm, p = 1.22 λ f/D = {p} µm ; au foyer la "
      "racine de l'intensité, blanche au pic de la cible parfaite, fondue au bord du champ ; hors "
      "foyer l'intensité, chaque image blanche à son propre pic, éclaircie ×N : son pic est N "
      "fois moindre que celui de la cible parfaite au foyer",
      {{"wavelength", trimmedAsPrintf(request.star.wavelengthNm, 1)},
       {"obstruction", trimmedAsPrintf(mirror.obstructionMm, 1)},
       {"p", fixedAsPrintf(star.diffractionRadiusUm, 3)}});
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
  nlohmann::json views = nlohmann::json::array();
  for (const StarView& view : star.views) {
    views.push_back({{"defocusWaves", view.defocusWaves},
                     {"halfWidthUm", view.halfWidthUm},
                     {"peak", view.peaks.measured},
                     {"perfectPeak", view.peaks.perfect}});
  }
  nlohmann::json json = opticsJson(mirror, request, star.diffractionRadiusUm);
  json.update(figuresJson(star.measured));
  json["perfect"] = figuresJson(star.perfect);
  json["views"] = views;
  simulation.json = json.dump(2);
}

void addSpot(Simulation& simulation,
             const MeasuredMirror& mirror,
             const SimulationRequest& request) {
  SpotDiagram spot = spotDiagram(mirror, {request.star.wavelengthNm, request.star.sizePx});
  const double circlePx = spot.diffractionRadiusUm / (2 * spot.halfWidthUm) * request.star.sizePx;
  const auto caption = [&spot](const SpotFigures& figures) {
    // TRANSLATORS: under a spot diagram: its RMS radius and the field the picture spans.
    return translated("RMS {rms} µm, champ ±{width} µm",
                      {{"rms", fixedAsPrintf(figures.rmsSpotUm, 2)},
                       {"width", fixedAsPrintf(spot.halfWidthUm, 1)}});
  };
  addPair(simulation.figure, request, mirror,
          panelOf(std::move(spot.pictures.measured), caption(spot.measured), circlePx),
          panelOf(std::move(spot.pictures.perfect), caption(spot.perfect), circlePx));
  // TRANSLATORS: how the spot diagram is drawn: the rays over a perfect mirror's diffraction
  // disc, drawn grey within a dotted circle of radius p.
  const std::string optics = translated(
      "Rayons tracés des aberrations transversales, au foyer de la plus petite tache RMS, sur "
      "le disque de diffraction d'un miroir parfait, en gris, cerclé à p = 1.22 λ f/D = {p} µm "
      "à {wavelength} nm, obstruction {obstruction} mm",
      {{"p", fixedAsPrintf(spot.diffractionRadiusUm, 3)},
       {"wavelength", trimmedAsPrintf(request.star.wavelengthNm, 1)},
       {"obstruction", trimmedAsPrintf(mirror.obstructionMm, 1)}});
  const auto figuresText = [](const SpotFigures& figures) {
    // TRANSLATORS: the spot's RMS radius at the focus where it is least, that focus from the
    // paraxial one.
    return translated("RMS {rms} µm au foyer {shift} µm du foyer paraxial, {energy}",
                      {{"rms", fixedAsPrintf(figures.rmsSpotUm, 2)},
                       {"shift", fixedWithSign(figures.focusShiftUm, 1)},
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

SimulationKind simulationKindOf(const std::string& name) {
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

double defaultGratingOffsetMm(const MeasuredMirror& mirror, double linesPerMm) {
  const double doubling = mirror.source == Source::Moving ? 2 : 1;
  return -std::round(10 * 4 * mirror.radiusMm / (mirror.diameterMm * linesPerMm * doubling)) / 10;
}

std::vector<double> starViews(std::optional<double> defocusWaves, bool alone) {
  if (alone) {
    return {defocusWaves.value_or(0)};
  }
  const double defocus = std::fabs(defocusWaves.value_or(4));
  if (defocus == 0) {
    return {0};
  }
  return {-defocus, 0, defocus};
}

std::string measuredMirrorName(const TestHeading& test) {
  // TRANSLATORS: the name of the measured mirror in the pictures and the report.
  return test.file.empty()
             ? translated("Miroir mesuré, test {number}", {{"number", std::to_string(test.number)}})
             : translated(
                   "Miroir mesuré, {file}",
                   {{"file", printableText(std::filesystem::path(test.file).filename().string())}});
}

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
}  // namespace couteau
