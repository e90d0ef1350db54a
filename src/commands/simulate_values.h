#pragma once

#include <optional>
#include <string>

#include "analysis.h"
#include "simulation_report.h"
#include "whole_file.h"

namespace couteau {

// The options of `couteau simulate` as given, read once the whole line is.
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
  AnalysisOptions readings;  // --median and --drop-outliers
  std::optional<std::string> size;
  PageFiles pages;
  std::optional<std::string> graphics;
  bool alone = false;
  bool window = false;
  bool json = false;
};

// Each option of one kind or two is refused with the others, and two options that ask for one
// thing with each other: throws std::invalid_argument.
void checkOptionsOfKind(const SimulateValues& values, SimulationKind kind);

// The settings of every kind, from the options given and the defaults for the mirror; throws
// std::invalid_argument naming the option whose value is out of its range.
void fillRequest(const SimulateValues& values,
                 const MeasuredMirror& mirror,
                 double wavelengthNm,
                 SimulationRequest& request);

}  // namespace couteau
