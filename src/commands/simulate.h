#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "simulation.h"
#include "simulation_figure.h"

namespace CLI {
class App;
}

namespace couteau {

enum class SimulationKind { Foucault, Ronchi, Star, Spot };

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

// What the tester or the star shows of a measured mirror and of its perfect target: the
// figure to draw, the report in French, one line per item, and for the star and the spot the
// figures under stable English keys, as one JSON object (empty for the others).
struct Simulation {
  SimulationFigure figure;
  std::vector<std::string> report;
  std::string json;
};

Simulation simulate(const MeasuredMirror& mirror, const SimulationRequest& request);

// `couteau simulate`: its options, and what runs it.
std::function<int()> defineSimulate(CLI::App& command);

}  // namespace couteau
