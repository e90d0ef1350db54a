#pragma once

#include <cstddef>
#include <optional>

#include "analysis.h"

namespace couteau {

// What the maker should do next, on the clear aperture's figures (the annulus's, with an
// obstruction), P the share of the resamples, bias taken back, whose Strehl reaches the target:
// - Finished: P >= 95 %; a zone out of its band is told as work one may still do.
// - Work: P <= 5 %: the parabolising left, where the fitted conic's 95 % interval leaves out the
//   target's and a mirror aimed at its own fitted conic would keep less than half the square of
//   the residual's RMS; otherwise the zone of the residual furthest from 0.
// - ReadAgain: between the two, the zone whose own scatter, as transverse aberration, is the
//   largest, and about how many readings more of it would bring P to one side or the other.
// Without scatter P is 0 or 1: the figures themselves decide.
enum class VerdictState { Finished, Work, ReadAgain };
enum class VerdictReason {
  OnTarget,
  ZoneOutsideBand,
  Undercorrected,
  Overcorrected,
  HighZone,
  LowZone,
  Scatter,
};

struct Verdict {
  VerdictState state = VerdictState::ReadAgain;
  VerdictReason reason = VerdictReason::Scatter;
  double strehlTarget = 0;
  double probability = 0;   // P
  double strehl = 0;        // as the report gives it, bias taken back
  std::optional<int> zone;  // from 0: the zone named, if any
  // Undercorrected, Overcorrected: the correction and its 95 % interval, and the RMS of the
  // residual against the target and against the fitted conic.
  double correctionPercent = 0;
  Interval correction95;
  double rmsNm = 0;
  double rmsAgainstFittedConicNm = 0;
  // HighZone, LowZone, ZoneOutsideBand: the zone's radius and its height at the best focus; the
  // zone's transverse aberration over the diffraction radius.
  double radiusMm = 0;
  double heightNm = 0;
  double transverseRatio = 0;
  // ReadAgain: the readings more of the zone named that would decide; 0 where that zone alone
  // cannot, and then every zone read `seriesMore` times more.
  std::size_t readingsMore = 0;
  std::size_t seriesMore = 0;
};

// The share of `intervals`' resampled Strehls, bias taken back, that reach `target`.
double strehlProbability(const WavefrontIntervals& intervals, double target);

// Against the options' Strehl target. The analysis must be of `options`, the intervals of the
// analysis.
Verdict verdictOf(const Analysis& analysis,
                  const AnalysisOptions& options,
                  const BootstrapIntervals& intervals);

}  // namespace couteau
