#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report_text.h"
#include "simulation.h"
#include "simulation_figure.h"

namespace couteau {

enum class SimulationKind { Foucault, Ronchi, Star, Spot };

// The kind by its name on the command line: foucault, ronchi, star or spot; throws
// std::invalid_argument naming it for another.
SimulationKind simulationKindOf(const std::string& name);

// How a simulation is asked for: the kind's own setting, the others unused.
struct SimulationRequest {
  SimulationKind kind = SimulationKind::Foucault;
  TestHeading test;
  std::string heading;       // the test and its mirror, as the analysis names them
  std::string measuredName;  // the measured mirror, as the pictures name it
  FoucaultSetting foucault;
  RonchiSetting ronchi;
  double linesPerInch = 0;  // the grating as given, 0 when given per mm
  StarSetting star;
  bool alone = false;
};

// Where the grating stands when not told: four line pairs across a sphere, inside the centre of
// curvature; a source that moves with the grating doubles them.
double defaultGratingOffsetMm(const MeasuredMirror& mirror, double linesPerMm);

// The star's views, by their defocus in waves: in focus and the defocus given (4 by default)
// on either side of it; alone, one view, in focus or at the defocus given, its sign telling
// the side.
std::vector<double> starViews(std::optional<double> defocusWaves, bool alone);

// The measured mirror as the pictures and the report name it: by its test's number, or by its
// test file's name.
std::string measuredMirrorName(const TestHeading& test);

// What the tester or the star shows of a measured mirror and of its perfect target: the
// figure to draw, the report in French, one line per item, and for the star and the spot the
// figures under stable English keys, as one JSON object (empty for the others).
struct Simulation {
  SimulationFigure figure;
  std::vector<std::string> report;
  std::string json;
};

Simulation simulate(const MeasuredMirror& mirror, const SimulationRequest& request);

}  // namespace couteau
