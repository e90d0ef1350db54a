/*
 * Runs simulate on mirrors without error and checks what it returns: the figure with its pictures
 * and captions, the lines of the report, and the JSON of stars and spots. mirrorOf and requestOf
 * supply a common mirror and request, which some tests alter before the call. As the measured
 * mirror coincides with its target, the two must give the same optical figures, which several
 * checks rely on. Wording is compared with literal French strings, numbers with closed formulas or
 * with each other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "simulation_report.h"

namespace couteau {
namespace {

// No zone error is set, so the measured mirror is exactly the conic it aims at, whichever is
// passed. The second zone radius, 51 mm, is the one named in the text for a knife whose position
// is not given.
MeasuredMirror mirrorOf(double conic) {
  MeasuredMirror mirror;
  mirror.diameterMm = 200;
  mirror.radiusMm = 2000;
  mirror.targetConic = conic;
  mirror.zoneRadiiMm = {18, 51, 74.5, 91.5};
  return mirror;
}

// The picture sizes are all 64 pixels, so one check of the panels holds for every kind; a
// different size for one of them would break it.
SimulationRequest requestOf(SimulationKind kind) {
  SimulationRequest request;
  request.kind = kind;
  request.test = {3, "", "2026-12-31T08:14:00+01:00"};
  request.heading = "Test 3 du 2026-12-31 08:14 -- miroir D 200 mm, R 2000 mm, f/5.00, 4 zones";
  request.measuredName = "Miroir mesuré, test 3";
  request.foucault.sizePx = 64;
  // The grating has 100 / 25.4 = 3.937 lines per mm and stands 10 mm inside the centre of
  // curvature. linesPerInch states the same pitch for the wording, which prints both numbers, so
  // change them together.
  request.ronchi = {3.937, -10, 64};
  request.linesPerInch = 100;
  request.star.sizePx = 64;
  return request;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Looks for words inside a line, where hasLine wants the whole line; it suits phrases that stand
// among other parameters.
bool mentions(const std::vector<std::string>& lines, const std::string& words) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(words) != std::string::npos;
  });
}

// Each kind: the measured mirror beside the target, named, the parameters under them.
TEST(Simulate, FiguresOfEveryKind) {
  struct Case {
    SimulationKind kind;
    std::size_t rows;
    std::size_t columns;
    std::string words;
  };
  const Case cases[] = {
      {SimulationKind::Foucault, 1, 2,
       "Couteau vertical venant de la gauche, au zéro de la zone 2 (rayon 51.00 mm) de chaque "
       "miroir, fente de 10 µm, source fixe"},
      {SimulationKind::Ronchi, 1, 2,
       "Réseau de 100 traits par pouce (3.937 par mm), traits verticaux, à -10.00 mm (en deçà "
       "du centre de courbure), source fixe"},
      {SimulationKind::Star, 2, 3, "λ 560 nm, obstruction 0 mm, p = 1.22 λ f/D = 3.416 µm"},
      {SimulationKind::Spot, 1, 2,
       "sur le disque de diffraction d'un miroir parfait, en gris, cerclé à p = 1.22 λ f/D = "
       "3.416 µm à 560 nm"},
  };
  for (const Case& c : cases) {
    const Simulation simulation = simulate(mirrorOf(-1), requestOf(c.kind));
    const SimulationFigure& figure = simulation.figure;
    ASSERT_EQ(figure.rows.size(), c.rows) << c.words;
    // A star has one row per mirror and one column per defocus, hence 2 by 3. The other kinds set
    // the two mirrors side by side in one row.
    for (const SimulationRow& row : figure.rows) {
      ASSERT_EQ(row.panels.size(), c.columns) << c.words;
      for (const SimulationPanel& panel : row.panels) {
        EXPECT_EQ(panel.picture.widthPx, 64);
        EXPECT_EQ(panel.picture.heightPx, 64);
        EXPECT_EQ(panel.picture.levels.size(), 64u * 64u);
      }
    }
    EXPECT_FALSE(figure.alone);
    EXPECT_TRUE(mentions(figure.parameters, c.words)) << c.words;
    EXPECT_TRUE(mentions(simulation.report, c.words)) << c.words;
    EXPECT_TRUE(
        hasLine(figure.parameters,
                "Miroir D 200 mm, R 2000 mm, f/5.00, cible paraboloïde (K = -1) ; les distances "
                "sur l'axe depuis le centre de courbure paraxial, positives en s'éloignant du "
                "miroir"));
    // The title only has to open the first parameter line, which may go on after it, but it is the
    // whole first line of the report.
    EXPECT_EQ(figure.parameters.front().substr(0, figure.title.size()), figure.title);
    EXPECT_EQ(simulation.report.front(), figure.title);
    // Star columns are defocus steps, so the mirrors are named in the row labels, with their
    // Strehl ratios, and there are no column headings. For the other kinds the columns are the
    // mirrors, and the headings name them.
    if (c.kind == SimulationKind::Star) {
      EXPECT_EQ(figure.columnHeadings.size(), 0u);
      EXPECT_EQ(figure.rows[0].label, "Miroir mesuré, test 3 : Strehl de l'étoile 1.000");
      EXPECT_EQ(figure.rows[1].label,
                "Cible parfaite, paraboloïde (K = -1) : Strehl de l'étoile 1.000");
      // Out of focus, the caption ends with the gain: at 4 waves the brightest point is about
      // 1/331 of the perfect peak in focus. The picture in focus states no gain.
      EXPECT_EQ(figure.rows[0].panels[0].caption, "4 λ en deçà, champ ±56.6 µm, ×331");
      EXPECT_EQ(figure.rows[0].panels[1].caption, "au foyer, champ ±13.7 µm");
    } else {
      EXPECT_EQ(figure.columnHeadings,
                (std::vector<std::string>{"Miroir mesuré, test 3",
                                          "Cible parfaite : paraboloïde (K = -1)"}));
    }
  }
}

TEST(Simulate, AloneTheMeasuredMirror) {
  for (const SimulationKind kind : {SimulationKind::Foucault, SimulationKind::Ronchi,
                                    SimulationKind::Star, SimulationKind::Spot}) {
    SimulationRequest request = requestOf(kind);
    request.alone = true;
    // A single defocus leaves the star one panel like the other kinds; with the request's usual
    // three, its row would have three.
    request.star.defocusWaves = {2};
    const Simulation simulation = simulate(mirrorOf(-1), request);
    EXPECT_TRUE(simulation.figure.alone);
    // Foucault and Ronchi must leave the JSON empty, while star and spot must fill it.
    EXPECT_EQ(simulation.json.empty(),
              kind == SimulationKind::Foucault || kind == SimulationKind::Ronchi);
    ASSERT_EQ(simulation.figure.rows.size(), 1u);
    EXPECT_EQ(simulation.figure.rows[0].panels.size(), 1u);
  }
}

// A star is seen against the paraboloid, which the parameters say when the target is another
// conic; the figures go under stable keys.
TEST(Simulate, StarAndSpotFigures) {
  const Simulation star = simulate(mirrorOf(-1.1), requestOf(SimulationKind::Star));
  const nlohmann::json json = nlohmann::json::parse(star.json);
  for (const char* key : {"strehl", "firstDarkRingUm", "encircledEnergy", "diffractionRadiusUm",
                          "wavelengthNm", "targetConic", "perfect"}) {
    EXPECT_TRUE(json.contains(key)) << key;
  }
  EXPECT_EQ(json["targetConic"], -1.1);
  // The mirror matches its target exactly, yet its Strehl ratio is below 1, because the wavefront
  // is compared with the paraboloid and not with K = -1.1. The perfect target loses as much, hence
  // the equal values checked below.
  EXPECT_LT(json["strehl"].get<double>(), 1);
  ASSERT_EQ(json["encircledEnergy"].size(), 16u);
  // Entry 3 falls at one diffraction radius: 1.22 × 0.56 µm × 5 = 3.416 µm.
  EXPECT_NEAR(json["encircledEnergy"][3]["radiusUm"].get<double>(), 3.416, 0.001);
  EXPECT_TRUE(json["encircledEnergy"][3].contains("fraction"));
  EXPECT_NEAR(json["perfect"]["strehl"].get<double>(), json["strehl"].get<double>(), 1e-12)
      << "a mirror without error is its target";
  const std::string note =
      "Une étoile est vue par un paraboloïde : le front d'onde est pris contre K = -1, non contre "
      "la cible hyperboloïde (K = -1.1), qui seule n'en donne pas une image nette";
  EXPECT_TRUE(hasLine(star.figure.parameters, note));
  EXPECT_TRUE(hasLine(star.report, note));

  const Simulation spot = simulate(mirrorOf(-1.1), requestOf(SimulationKind::Spot));
  const nlohmann::json spotJson = nlohmann::json::parse(spot.json);
  for (const char* key : {"rmsSpotUm", "focusShiftUm", "encircledEnergy", "perfect"}) {
    EXPECT_TRUE(spotJson.contains(key)) << key;
  }
  // This spread comes from the conic alone, since a hyperboloid does not bring a star to a point
  // even when its surface has no error.
  EXPECT_GT(spotJson["rmsSpotUm"].get<double>(), 1);
  EXPECT_EQ(spotJson["kind"], "spot");
  EXPECT_EQ(spotJson["test"], 3);
  EXPECT_TRUE(spotJson["file"].is_null());
  EXPECT_TRUE(hasLine(spot.report, note));

  const Simulation paraboloid = simulate(mirrorOf(-1), requestOf(SimulationKind::Star));
  // With the paraboloid as target the note has nothing to explain, so it must be absent.
  EXPECT_FALSE(mentions(paraboloid.report, "Une étoile est vue"));
}

// Under each picture out of focus, how much it was brightened to its own white: the perfect
// peak in focus over its own, the same for a perfect mirror inside and outside focus, in three
// figures, whole past a hundred; the same figures as JSON.
TEST(Simulate, StarOutOfFocusSaysItsGain) {
  for (const double waves : {0.5, 4.0, 40.0}) {
    SimulationRequest request = requestOf(SimulationKind::Star);
    // The views come back in the order asked for, so index 0 is inside focus, 1 in focus and 2
    // outside.
    request.star.defocusWaves = {-waves, 0, waves};
    const Simulation star = simulate(mirrorOf(-1), request);
    const nlohmann::json views = nlohmann::json::parse(star.json)["views"];
    ASSERT_EQ(views.size(), 3u) << waves;
    const double peak = views[0]["peak"].get<double>();
    EXPECT_EQ(views[0]["defocusWaves"], -waves);
    EXPECT_EQ(views[2]["peak"].get<double>(), peak) << waves;
    EXPECT_EQ(views[0]["perfectPeak"].get<double>(), peak) << waves;
    EXPECT_NEAR(views[1]["peak"].get<double>(), 1, 1e-3) << waves;
    // Peaks are fractions of the perfect peak in focus, so the gain is the inverse. Half a wave
    // gives a peak of 0.405 and the text ×2.47; 4 waves give ×331, past the hundred where decimals
    // stop.
    const double gain = 1 / peak;
    char written[32];
    std::snprintf(written, sizeof written, gain < 100 ? "×%.3g" : "×%.0f", gain);
    for (const SimulationRow& row : star.figure.rows) {
      for (const std::size_t panel : {std::size_t{0}, std::size_t{2}}) {
        const std::string& caption = row.panels[panel].caption;
        // The gain is what follows the last comma and space: "4 λ en deçà, champ ±56.6 µm, ×331"
        // leaves "×331". Both rows must show the same text, as both mirrors are perfect. Panel 1
        // is skipped because its caption, in focus, ends with the field.
        EXPECT_EQ(caption.substr(caption.rfind(", ") + 2), written) << waves << " " << caption;
      }
    }
  }
  // Half a wave out, the brightest is the centre's |∫ exp(i 2 pi W u²) 2u du|² = (2 / pi)².
  SimulationRequest request = requestOf(SimulationKind::Star);
  // The formula for the centre gives the peak here because the centre is still the brightest
  // point. At a whole number of waves, such as 4 or 40, the same integral is zero: the centre is
  // dark and the peak lies elsewhere.
  request.star.defocusWaves = {0.5};
  request.alone = true;
  const nlohmann::json half = nlohmann::json::parse(simulate(mirrorOf(-1), request).json);
  EXPECT_NEAR(half["views"][0]["peak"].get<double>(), 4 / (std::numbers::pi * std::numbers::pi),
              1e-4);
}

TEST(Simulate, FoucaultAtAGivenKnife) {
  SimulationRequest request = requestOf(SimulationKind::Foucault);
  // A given position replaces the default at the zero of zone 2, and the texts then show it in mm
  // to four decimals.
  request.foucault.knifeMm = -0.25;
  request.foucault.side = KnifeSide::Right;
  MeasuredMirror mirror = mirrorOf(0);
  // Whether the source moves is a property of the measured mirror, whereas the knife's place and
  // side belong to the request; the expected line draws on both.
  mirror.source = Source::Moving;
  const Simulation simulation = simulate(mirror, request);
  EXPECT_TRUE(mentions(simulation.report,
                       "Couteau vertical venant de la droite, à -0.2500 mm, fente de 10 µm, "
                       "source mobile avec le couteau"));
  EXPECT_EQ(simulation.figure.rows[0].panels[0].caption, "couteau à -0.2500 mm");
  // A sphere is named as such, with K = 0, where the other tests have a paraboloid or a
  // hyperboloid.
  EXPECT_EQ(simulation.figure.columnHeadings[1], "Cible parfaite : sphère (K = 0)");
}

}  // namespace
}  // namespace couteau
