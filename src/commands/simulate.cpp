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

#include "analyse.h"
#include "command_options.h"
#include "cp437.h"
#include "headless.h"
#include "named_tests.h"
#include "picture_window.h"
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
  const std::string constant = " (K = " + shortDecimals(conic, 4) + ")";
  if (conic == -1) {
    return "paraboloïde" + constant;
  }
  if (conic == 0) {
    return "sphère" + constant;
  }
  if (conic < -1) {
    return "hyperboloïde" + constant;
  }
  return (conic < 0 ? "ellipsoïde allongé" : "ellipsoïde aplati") + constant;
}

std::string sourceText(const MeasuredMirror& mirror) {
  return mirror.source == Source::Moving ? "source mobile avec le couteau" : "source fixe";
}

std::string mirrorLine(const MeasuredMirror& mirror) {
  return "Miroir D " + shortDecimals(mirror.diameterMm, 2) + " mm, R " +
         shortDecimals(mirror.radiusMm, 2) + " mm, f/" +
         decimals(mirror.radiusMm / 2 / mirror.diameterMm, 2) + ", cible " +
         targetName(mirror.targetConic) + " ; les distances sur l'axe depuis le centre de " +
         "courbure paraxial, positives en s'éloignant du miroir";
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
                           "Cible parfaite : " + targetName(mirror.targetConic)};
  figure.rows.push_back({{}, {std::move(measured), std::move(perfect)}});
}

const char* kindTitle(SimulationKind kind) {
  switch (kind) {
    case SimulationKind::Foucault:
      return "Foucault";
    case SimulationKind::Ronchi:
      return "Ronchi";
    case SimulationKind::Star:
      return "Étoile";
    case SimulationKind::Spot:
      return "Tache";
  }
  return "";
}

// A star is imaged by a paraboloid, whatever the mirror was figured for.
std::optional<std::string> paraboloidNote(const MeasuredMirror& mirror) {
  if (mirror.targetConic == -1) {
    return std::nullopt;
  }
  return "Une étoile est vue par un paraboloïde : le front d'onde est pris contre K = -1, non "
         "contre la cible " +
         targetName(mirror.targetConic) + ", qui seule n'en donne pas une image nette";
}

void addFoucault(Simulation& simulation,
                 const MeasuredMirror& mirror,
                 const SimulationRequest& request) {
  const FoucaultShadows shadows = foucaultShadows(mirror, request.foucault);
  const auto knife = [](double mm) { return "couteau à " + decimals(mm, 4, true) + " mm"; };
  addPair(simulation.figure, request, mirror,
          discPanelOf(shadows.pictures.measured, knife(shadows.measuredKnifeMm)),
          discPanelOf(shadows.pictures.perfect, knife(shadows.perfectKnifeMm)));
  std::string where =
      "Couteau vertical venant de " +
      std::string(request.foucault.side == KnifeSide::Left ? "la gauche" : "la droite");
  if (shadows.zone > 0) {
    where += ", au zéro de la zone " + std::to_string(shadows.zone) + " (rayon " +
             decimals(mirror.zoneRadiiMm[static_cast<std::size_t>(shadows.zone - 1)], 2) +
             " mm) de chaque miroir";
  } else {
    where += ", à " + decimals(shadows.measuredKnifeMm, 4, true) + " mm";
  }
  where += ", fente de " + shortDecimals(request.foucault.slitUm, 1) + " µm, " + sourceText(mirror);
  simulation.figure.parameters.push_back(where);
  simulation.report.push_back(where);
  simulation.report.push_back(request.measuredName + " : " + knife(shadows.measuredKnifeMm));
  simulation.report.push_back("Cible parfaite : " + knife(shadows.perfectKnifeMm));
}

void addRonchi(Simulation& simulation,
               const MeasuredMirror& mirror,
               const SimulationRequest& request) {
  const PicturePair bands = ronchiBands(mirror, request.ronchi);
  addPair(simulation.figure, request, mirror, discPanelOf(bands.measured, ""),
          discPanelOf(bands.perfect, ""));
  const double nu = request.ronchi.linesPerMm;
  const std::string grating = request.linesPerInch > 0
                                  ? shortDecimals(request.linesPerInch, 1) + " traits par pouce (" +
                                        decimals(nu, 3) + " par mm)"
                                  : shortDecimals(nu, 3) + " traits par mm (" +
                                        decimals(nu * kMillimetresPerInch, 1) + " par pouce)";
  const double offset = request.ronchi.offsetMm;
  const std::string line = "Réseau de " + grating + ", traits verticaux, à " +
                           decimals(offset, 2, true) + " mm" +
                           (offset < 0   ? " (en deçà du centre de courbure)"
                            : offset > 0 ? " (au-delà du centre de courbure)"
                                         : "") +
                           ", " + sourceText(mirror);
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
  std::string radii = "Énergie encerclée   rayon (µm)";
  std::string measuredLine = "                    mesuré    ";
  std::string perfectLine = "                    parfait   ";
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
  return decimals(100 * energies[3].fraction, 1) + " % de l'énergie dans p";
}

std::string starFiguresText(const StarFigures& figures) {
  return "Strehl " + decimals(figures.strehl, 3) + ", premier anneau sombre " +
         (figures.firstDarkRingUm ? "à " + decimals(*figures.firstDarkRingUm, 2) + " µm"
                                  : "introuvable dans 4 p") +
         ", " + inDiffractionRadius(figures.encircledEnergy);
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
  const std::string width = "champ ±" + decimals(view.halfWidthUm, 1) + " µm";
  if (view.defocusWaves == 0) {
    return "au foyer, " + width;
  }
  return shortDecimals(std::fabs(view.defocusWaves), 2) + " λ " +
         (view.defocusWaves < 0 ? "en deçà" : "au-delà") + ", " + width;
}

void addStar(Simulation& simulation,
             const MeasuredMirror& mirror,
             const SimulationRequest& request) {
  const StarTest star = starTest(mirror, request.star);
  SimulationFigure& figure = simulation.figure;
  if (request.alone) {
    figure.rows.push_back({{}, {panelOf(star.views.front().pictures.measured, "")}});
  } else {
    SimulationRow measured{request.measuredName + " : Strehl " + decimals(star.measured.strehl, 3),
                           {}};
    SimulationRow perfect{"Cible parfaite, " + targetName(mirror.targetConic) + " : Strehl " +
                              decimals(star.perfect.strehl, 3),
                          {}};
    for (const StarView& view : star.views) {
      measured.panels.push_back(panelOf(view.pictures.measured, defocusCaption(view)));
      perfect.panels.push_back(panelOf(view.pictures.perfect, defocusCaption(view)));
    }
    figure.rows = {std::move(measured), std::move(perfect)};
  }
  const std::string optics = "λ " + shortDecimals(request.star.wavelengthNm, 1) +
                             " nm, obstruction " + shortDecimals(mirror.obstructionMm, 1) +
                             " mm, p = 1.22 λ f/D = " + decimals(star.diffractionRadiusUm, 3) +
                             " µm ; au foyer la racine de l'intensité, hors foyer l'intensité";
  figure.parameters.push_back(optics);
  simulation.report.push_back(optics);
  const std::string measuredLine = request.measuredName + " : " + starFiguresText(star.measured);
  const std::string perfectLine = "Cible parfaite : " + starFiguresText(star.perfect);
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
  const std::string width = "champ ±" + decimals(spot.halfWidthUm, 1) + " µm";
  addPair(simulation.figure, request, mirror,
          panelOf(spot.pictures.measured,
                  "RMS " + decimals(spot.measured.rmsSpotUm, 2) + " µm, " + width, circlePx),
          panelOf(spot.pictures.perfect,
                  "RMS " + decimals(spot.perfect.rmsSpotUm, 2) + " µm, " + width, circlePx));
  const std::string optics =
      "Rayons tracés des aberrations transversales, au foyer de la plus petite tache RMS ; "
      "cercle : p = 1.22 λ f/D = " +
      decimals(spot.diffractionRadiusUm, 3) + " µm à " +
      shortDecimals(request.star.wavelengthNm, 1) + " nm, obstruction " +
      shortDecimals(mirror.obstructionMm, 1) + " mm";
  const auto figuresText = [](const SpotFigures& figures) {
    return "RMS " + decimals(figures.rmsSpotUm, 2) + " µm au foyer " +
           decimals(figures.focusShiftUm, 1, true) + " µm du foyer paraxial, " +
           inDiffractionRadius(figures.encircledEnergy);
  };
  simulation.figure.parameters.push_back(optics);
  simulation.report.push_back(optics);
  simulation.report.push_back(request.measuredName + " : " + figuresText(spot.measured));
  simulation.report.push_back("Cible parfaite : " + figuresText(spot.perfect));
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
  simulation.figure.title = std::string(kindTitle(request.kind)) + " -- " + request.heading;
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
  std::optional<std::string> png;
  std::optional<std::string> pdf;
  std::optional<std::string> svg;
  std::optional<std::string> graphics;
  bool alone = false;
  bool window = false;
  bool json = false;
};

int wholeNumberOf(const std::string& option, const std::string& text, int lowest, int highest) {
  const std::optional<int> value = readWholeNumber(text);
  if (!value || *value < lowest || *value > highest) {
    throw std::invalid_argument(option + " " + text + ": a whole number from " +
                                std::to_string(lowest) + " to " + std::to_string(highest));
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
  throw std::invalid_argument("'" + name + "': foucault, ronchi, star or spot");
}

// Each option of one kind or two is refused with the others.
void checkOptionsOfKind(const SimulateValues& values, SimulationKind kind) {
  using Kinds = std::vector<SimulationKind>;
  const Kinds foucault{SimulationKind::Foucault};
  const Kinds ronchi{SimulationKind::Ronchi};
  const Kinds star{SimulationKind::Star};
  const Kinds figures{SimulationKind::Star, SimulationKind::Spot};
  const std::tuple<const char*, bool, Kinds, const char*> options[] = {
      {"--knife", values.knife.has_value(), foucault, "foucault"},
      {"--zone", values.zone.has_value(), foucault, "foucault"},
      {"--side", values.side.has_value(), foucault, "foucault"},
      {"--slit", values.slit.has_value(), foucault, "foucault"},
      {"--lpi", values.lpi.has_value(), ronchi, "ronchi"},
      {"--lpmm", values.lpmm.has_value(), ronchi, "ronchi"},
      {"--offset", values.offset.has_value(), ronchi, "ronchi"},
      {"--defocus", values.defocus.has_value(), star, "star"},
      {"--wavelength", values.wavelength.has_value(), figures, "star and spot"},
      {"--obstruction", values.obstruction.has_value(), figures, "star and spot"},
      {"--json", values.json, figures, "star and spot"},
  };
  for (const auto& [name, given, kinds, owners] : options) {
    if (given && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
      throw std::invalid_argument(std::string(name) + " is an option of " + owners + " only");
    }
  }
  if (values.knife && values.zone) {
    throw std::invalid_argument("--knife and --zone both place the knife: give one");
  }
  if (values.lpi && values.lpmm) {
    throw std::invalid_argument("--lpi and --lpmm both give the grating: give one");
  }
  if (values.json && (values.png || values.pdf || values.svg || values.window)) {
    throw std::invalid_argument("--json gives the figures alone, without a picture");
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
                 SimulationRequest& request) {
  const int size = values.size ? wholeNumberOf("--size", *values.size, 16, 4096) : 512;
  request.alone = values.alone;
  FoucaultSetting& foucault = request.foucault;
  foucault.sizePx = size;
  if (values.knife) {
    foucault.knifeMm = decimalOption("--knife", *values.knife);
    if (std::fabs(*foucault.knifeMm) >= mirror.radiusMm / 2) {
      throw std::invalid_argument("--knife " + *values.knife +
                                  ": the knife must stand near the centre of curvature");
    }
  }
  if (values.zone) {
    foucault.zone =
        wholeNumberOf("--zone", *values.zone, 1, static_cast<int>(mirror.zoneRadiiMm.size()));
  }
  if (values.side && *values.side != "left" && *values.side != "right") {
    throw std::invalid_argument("--side " + *values.side + ": left or right");
  }
  foucault.side = values.side == "right" ? KnifeSide::Right : KnifeSide::Left;
  if (values.slit) {
    foucault.slitUm = decimalOption("--slit", *values.slit);
    if (!(foucault.slitUm > 0 && foucault.slitUm <= 10000)) {
      throw std::invalid_argument("--slit " + *values.slit + ": a width of more than 0 µm");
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
  if (!(ronchi.linesPerMm > 0 && ronchi.linesPerMm <= 1000)) {
    throw std::invalid_argument(std::string(values.lpmm ? "--lpmm" : "--lpi") +
                                ": a grating of lines, more than 0");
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
  if (values.wavelength) {
    star.wavelengthNm = decimalOption("--wavelength", *values.wavelength);
  }
  const double defocus = values.defocus ? decimalOption("--defocus", *values.defocus) : 4;
  if (!(std::fabs(defocus) <= 100)) {
    throw std::invalid_argument("--defocus " + *values.defocus + ": within 100 waves of focus");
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

std::size_t textColumns(const std::string& text) {
  std::size_t columns = 0;
  for (std::string_view rest = text; !rest.empty(); ++columns) {
    rest.remove_prefix(decodeUtf8(rest).length);
  }
  return columns;
}

std::string centred(const std::string& text, std::size_t width) {
  const std::size_t columns = textColumns(text);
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
      if (lines.empty() || textColumns(lines.back()) + 1 + textColumns(word) > width) {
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
        std::max(1, static_cast<int>((textColumns(line) + static_cast<std::size_t>(columns) - 1) /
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
// "test 4", or the test file's path, as the messages name a test.
std::string nameOf(const TestHeading& test) {
  return test.file.empty() ? "test " + std::to_string(test.number) : test.file;
}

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
    throw std::invalid_argument(nameOf(heading) + ": " + error.what());
  }
  // The report's first line names the test; it needs no interval.
  return {measuredMirror(analysis), heading,
          analysisReport(analysis, BootstrapIntervals{}, headings, options).front()};
}

int runSimulate(const SimulateValues& values) {
  try {
    const SimulationKind kind = kindOf(values.kind);
    checkOptionsOfKind(values, kind);
    std::optional<TerminalGraphics> graphics;
    if (values.graphics) {
      const std::string& name = *values.graphics;
      if (name != "auto" && name != "sixel" && name != "braille") {
        throw std::invalid_argument("--graphics " + name + ": auto, sixel or braille");
      }
      graphics = name == "sixel"     ? TerminalGraphics::Sixel
                 : name == "braille" ? TerminalGraphics::Braille
                                     : TerminalGraphics::Auto;
    }
    const double wavelengthNm =
        values.wavelength ? decimalOption("--wavelength", *values.wavelength) : 560;
    const AnalysisOptions options = analysisOptionsOf(values, wavelengthNm);
    const TestToSimulate test = testToSimulate(values, options);
    const MeasuredMirror& mirror = test.mirror;

    const bool toFiles = values.png || values.pdf || values.svg;
    // Asked at once, answered while the pictures are worked out.
    std::unique_ptr<PictureTerminal> terminal;
    if (!toFiles && !values.window && !values.json) {
      terminal = PictureTerminal::open(graphics.value_or(TerminalGraphics::Auto));
    } else if (graphics) {
      throw std::invalid_argument("--graphics is for the picture in the terminal");
    }

    SimulationRequest request;
    request.kind = kind;
    request.test = test.heading;
    request.heading = test.title;
    request.measuredName =
        "Miroir mesuré, " + (test.heading.file.empty()
                                 ? "test " + std::to_string(test.heading.number)
                                 : std::filesystem::path(test.heading.file).filename().string());
    fillRequest(values, mirror, request);
    Simulation simulation;
    try {
      simulation = simulate(mirror, request);
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(nameOf(test.heading) + ": " + error.what());
    }

    // Every document is drawn before any is written, so that a failure leaves none behind.
    std::vector<std::pair<std::string, std::string>> documents;
    if (values.png) {
      const GreyRaster raster = rasterOfSimulationFigure(simulation.figure);
      documents.emplace_back(*values.png,
                             encodeGreyPng(raster.widthPx, raster.heightPx, raster.levels));
    }
    const std::pair<const std::optional<std::string>&, DocumentKind> kinds[] = {
        {values.pdf, DocumentKind::Pdf}, {values.svg, DocumentKind::Svg}};
    for (const auto& [file, documentKind] : kinds) {
      if (file) {
        documents.emplace_back(*file, drawSimulationFigure(simulation.figure, documentKind));
      }
    }
    for (const auto& [file, bytes] : documents) {
      writeWholeFile(file, bytes);
    }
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
  command.add_option("KIND", values->kind, "foucault, ronchi, star or spot")
      ->required()
      ->type_name("");
  command
      .add_option("TEST", values->test,
                  "a journal's test number or a test file (default: the journal's last test)")
      ->type_name("");
  addJournalOption(command, values->journal);
  command
      .add_option("--knife", values->knife,
                  "foucault: the knife from the paraxial centre of curvature")
      ->type_name("MM");
  command
      .add_option("--zone", values->zone,
                  "foucault: the knife at the null of zone K (default: the middle zone)")
      ->type_name("K");
  command.add_option("--side", values->side, "foucault: the knife from the left or the right")
      ->type_name("SIDE");
  command.add_option("--slit", values->slit, "foucault: the slit's width (10)")->type_name("UM");
  command.add_option("--lpi", values->lpi, "ronchi: line pairs per inch of the grating (100)")
      ->type_name("N");
  command.add_option("--lpmm", values->lpmm, "ronchi: line pairs per mm of the grating")
      ->type_name("N");
  command
      .add_option("--offset", values->offset,
                  "ronchi: the grating from the centre of curvature, negative inside")
      ->type_name("MM");
  command
      .add_option("--defocus", values->defocus,
                  "star: the rings this many waves inside and outside focus (4)")
      ->type_name("WAVES");
  command.add_option("--wavelength", values->wavelength, "star, spot: lambda (560)")
      ->type_name("NM");
  command
      .add_option("--obstruction", values->obstruction,
                  "the central obstruction's diameter, for the star and the spot")
      ->type_name("MM");
  addSourceOption(command, values->source);
  command.add_option("--png", values->png, "the picture as a PNG image")->type_name("FILE");
  command.add_option("--pdf", values->pdf, "the picture as a PDF page")->type_name("FILE");
  command.add_option("--svg", values->svg, "the picture as SVG")->type_name("FILE");
  command.add_flag("--alone", values->alone, "the measured mirror alone, filling a square picture");
  command.add_option("--size", values->size, "each picture's side in pixels (512)")
      ->type_name("PX");
  command.add_flag("--window", values->window, "the picture in a window of its own");
  command.add_flag("--json", values->json, "star, spot: the figures as one JSON object");
  command
      .add_option("--graphics", values->graphics,
                  "in the terminal: sixel, braille, or auto (sixel when the terminal has it)")
      ->type_name("MODE");
  return [values] { return runSimulate(*values); };
}

}  // namespace couteau
