#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"

namespace couteau {

// A figure of two tests and how it went from the first to the second.
struct FigureChange {
  double first = 0;
  double second = 0;
  double change = 0;  // second - first
  // Of the change, from the bootstrap of both tests' readings, each test resampled apart: none
  // where the analysis gives no resamples.
  std::optional<std::array<double, 2>> interval68;
  std::optional<std::array<double, 2>> interval95;
};

// The two wavefronts and their difference where a zone of either test is read.
struct DifferencePoint {
  double radiusMm;
  double firstNm;   // the first test's wavefront at its own best focus
  double secondNm;  // the second's at its own
  double heightNm;  // of the difference
};

// What changed between two tests of a mirror: the second test's wavefront less the first's,
// each against its target at its own best focus, over the radii both cover, positive where
// the second is higher; a piston is no change, so the difference's mean over those radii is
// taken off (it is 0 when both cover the same radii).
struct Comparison {
  double innerRadiusMm = 0;
  double outerRadiusMm = 0;
  Profile difference;
  double rmsNm = 0;  // of the difference, area-weighted
  double peakToValleyNm = 0;
  std::vector<DifferencePoint> zones;  // the radii read by either test, from the centre out
  bool sameZones = false;              // both tests read at the same radii
  // The whole disc's figures of each test.
  FigureChange rmsChangeNm;
  FigureChange peakToValleyChangeNm;
  FigureChange strehlChange;
  std::optional<FigureChange> conicChange;  // where both tests give a conic constant
};

// Throws AnalysisError for mirrors of different diameters, or wavefronts that share no radii.
Comparison compareAnalyses(const Analysis& first, const Analysis& second);

// The intervals of each change, from the two tests' resamples paired in their order: each test
// resampled apart, the change of each pair taken as one draw of the change.
void addChangeIntervals(Comparison& comparison,
                        const BootstrapIntervals& first,
                        const BootstrapIntervals& second);

// The days from the first date to the second, each an ISO 8601 date or date-time: the whole
// days between their dates when either has no time, else between their instants (in UTC where
// both tell their offset, else as local times); none when either is empty or does not read.
std::optional<double> daysBetween(const std::string& fromIso, const std::string& toIso);

// The local date and time as days from 1970-01-01, the time as the fraction (a date alone at
// its midnight); none when it does not read.
std::optional<double> localDayNumber(const std::string& iso);

}  // namespace couteau
