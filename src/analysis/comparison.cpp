/*
 * Compares two analyses of mirrors of the same diameter and works out the time between two test
 * dates. compareAnalyses restricts both residual profiles to the ring of radii they share,
 * subtracts the first from the second piece by piece, and has the RMS, the P-V and the final
 * difference profile computed from the result. Every change is second less first.
 * addChangeIntervals runs on a Comparison already filled that way and adds percentile intervals
 * from the two bootstraps' resamples. The date functions work on their own from ISO strings and
 * return nothing for text they cannot read.
 */
#include "comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "language.h"
#include "number_text.h"

namespace couteau {

namespace {

// The piece of the profile over [r0, r1], a part of one of its pieces, taken from r0.
ProfilePiece pieceOver(const Profile& profile, double r0, double r1) {
  // The middle is looked up rather than r0, since r0 may be the joint of two pieces and would then
  // find the one that ends there.
  const double middle = (r0 + r1) / 2;
  const auto found = std::find_if(profile.begin(), profile.end(),
                                  [&](const ProfilePiece& p) { return middle <= p.r1Mm; });
  const ProfilePiece& p = found == profile.end() ? profile.back() : *found;
  // A piece's coefficients are relative to its own start, so height and slope are moved to r0: a
  // slope of 2 with a curvature of 0.5 becomes 3.5 three millimetres further on. The curvature is
  // the same all along the piece.
  return {r0, r1, p.heightAt(r0), p.slopeNmPerMm + p.curvatureNmPerMm2 * (r0 - p.r0Mm),
          p.curvatureNmPerMm2};
}

// second - first over [inner, outer], cut where either profile's pieces meet.
Profile differenceOf(const Profile& first, const Profile& second, double inner, double outer) {
  std::vector<double> cuts{inner, outer};
  for (const Profile* profile : {&first, &second}) {
    for (const ProfilePiece& piece : *profile) {
      for (const double r : {piece.r0Mm, piece.r1Mm}) {
        if (r > inner && r < outer) {
          cuts.push_back(r);
        }
      }
    }
  }
  std::sort(cuts.begin(), cuts.end());
  // A joint inside the profile is pushed as the end of one piece and the start of the next, and
  // both profiles may share it. Left in, the repeats would make pieces of zero width.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  Profile difference;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const ProfilePiece a = pieceOver(first, cuts[i], cuts[i + 1]);
    const ProfilePiece b = pieceOver(second, cuts[i], cuts[i + 1]);
    // Both pieces start at the same cut, so their coefficients subtract term by term.
    difference.push_back({cuts[i], cuts[i + 1], b.heightNm - a.heightNm,
                          b.slopeNmPerMm - a.slopeNmPerMm,
                          b.curvatureNmPerMm2 - a.curvatureNmPerMm2});
  }
  return difference;
}

// The two intervals stay empty until addChangeIntervals fills them.
FigureChange changeOf(double first, double second) {
  return {first, second, second - first, std::nullopt, std::nullopt};
}

std::vector<double> zoneRadii(const Analysis& analysis) {
  std::vector<double> radii;
  for (const ZoneFigures& zone : analysis.zones) {
    radii.push_back(zone.radiusMm);
  }
  return radii;
}

// Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
long daysFromCivil(long year, long month, long day) {
  // Years are counted from March, which puts the leap day last: 2000-03-01 is day 0 of era 5, so 5
  // * 146097 - 719468 = 11017.
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct TestTime {
  // Days since 1970-01-01 by the local clock, the time of day as a fraction; the offset is kept
  // apart and not applied here.
  double localDays = 0;
  bool hasTime = false;
  std::optional<double> offsetMinutes;  // east of UTC
};

// "2026-12-01", "2026-12-01T20:30", with seconds, a fraction and "Z" or an offset "+01:00".
std::optional<TestTime> testTimeOf(const std::string& iso) {
  int year = 0;
  int month = 0;
  int day = 0;
  int used = 0;
  // A count of 10 characters demands the full width of the date, so "2026-1-5" is refused.
  if (std::sscanf(iso.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10 ||
      month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  TestTime time;
  time.localDays = static_cast<double>(daysFromCivil(year, month, day));
  if (iso.size() == 10) {
    return time;
  }
  int hour = 0;
  int minute = 0;
  if (std::sscanf(iso.c_str() + 10, "T%2d:%2d%n", &hour, &minute, &used) != 2 || used != 6 ||
      hour > 23 || minute > 59 || hour < 0 || minute < 0) {
    return std::nullopt;
  }
  double seconds = 0;
  // Index 16 follows "T20:30". The number read from there ends by itself at a "Z" or at the sign
  // of an offset.
  if (iso.size() > 16 && iso[16] == ':') {
    seconds = std::strtod(iso.c_str() + 17, nullptr);
  }
  time.hasTime = true;
  time.localDays += (hour * 60 + minute + seconds / 60) / 1440;
  if (iso.back() == 'Z') {
    time.offsetMinutes = 0;
  } else if (const std::size_t sign = iso.size() - 6;
             iso.size() >= 22 && (iso[sign] == '+' || iso[sign] == '-') && iso[sign + 3] == ':') {
    const int hours = std::atoi(iso.substr(sign + 1, 2).c_str());
    const int minutes = std::atoi(iso.substr(sign + 4, 2).c_str());
    // The sign covers hours and minutes together: "-03:30" is -210. With neither "Z" nor an
    // offset, the field stays empty.
    time.offsetMinutes = (iso[sign] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  return time;
}

}  // namespace

Comparison compareAnalyses(const Analysis& first, const Analysis& second) {
  if (first.test.diameterMm != second.test.diameterMm) {
    throw AnalysisError(translated("the mirrors are of {first} mm and {second} mm across",
                                   {{"first", millimetresInSixFigures(first.test.diameterMm)},
                                    {"second", millimetresInSixFigures(second.test.diameterMm)}}));
  }
  Comparison comparison;
  comparison.innerRadiusMm = std::max(first.residual.front().r0Mm, second.residual.front().r0Mm);
  comparison.outerRadiusMm = std::min(first.residual.back().r1Mm, second.residual.back().r1Mm);
  // Written as a negation so that a NaN radius is refused too, along with rings that only touch.
  if (!(comparison.innerRadiusMm < comparison.outerRadiusMm)) {
    throw AnalysisError(translated("the two tests' zones share no radius of the mirror"));
  }
  const Profile difference = differenceOf(first.residual, second.residual, comparison.innerRadiusMm,
                                          comparison.outerRadiusMm);
  // The least squares of a piston alone: a focus profile of nothing.
  Profile nothing = difference;
  for (ProfilePiece& piece : nothing) {
    piece = {piece.r0Mm, piece.r1Mm, 0, 0, 0};
  }
  // The difference's Strehl ratio means nothing: any wavelength does.
  const WavefrontFigures figures = wavefrontFigures(difference, nothing, comparison.innerRadiusMm,
                                                    AnalysisOptions{}.wavelengthNm);
  comparison.difference = residualProfile(difference, nothing, figures);
  comparison.rmsNm = figures.rmsNm;
  comparison.peakToValleyNm = figures.peakToValleyNm;

  const std::vector<double> firstRadii = zoneRadii(first);
  const std::vector<double> secondRadii = zoneRadii(second);
  // True only for the same number of radii, each exactly equal and in the same order.
  comparison.sameZones = firstRadii == secondRadii;
  std::vector<double> radii = firstRadii;
  radii.insert(radii.end(), secondRadii.begin(), secondRadii.end());
  std::sort(radii.begin(), radii.end());
  radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
  for (const double r : radii) {
    // Zones of either test outside the shared ring are left out, as one of the profiles does not
    // reach them.
    if (r >= comparison.innerRadiusMm && r <= comparison.outerRadiusMm) {
      comparison.zones.push_back({r, heightAt(first.residual, r), heightAt(second.residual, r),
                                  heightAt(comparison.difference, r)});
    }
  }

  comparison.rmsChangeNm = changeOf(first.disc.rmsNm, second.disc.rmsNm);
  comparison.peakToValleyChangeNm = changeOf(first.disc.peakToValleyNm, second.disc.peakToValleyNm);
  comparison.strehlChange = changeOf(first.disc.strehl, second.disc.strehl);
  if (first.conic.given && second.conic.given) {
    comparison.conicChange = changeOf(first.conic.conic, second.conic.conic);
  }
  return comparison;
}

// The offset is ignored: "1970-01-02T12:00+05:00" gives 1.5.
std::optional<double> localDayNumber(const std::string& iso) {
  const std::optional<TestTime> time = testTimeOf(iso);
  return time ? std::optional(time->localDays) : std::nullopt;
}

std::optional<double> daysBetween(const std::string& fromIso, const std::string& toIso) {
  const std::optional<TestTime> from = testTimeOf(fromIso);
  const std::optional<TestTime> to = testTimeOf(toIso);
  if (!from || !to) {
    return std::nullopt;
  }
  // If either lacks a time, calendar days are counted: from "2026-12-01T20:30" to "2026-12-02" is
  // 1, not a fraction.
  if (!from->hasTime || !to->hasTime) {
    return std::floor(to->localDays) - std::floor(from->localDays);
  }
  if (from->offsetMinutes && to->offsetMinutes) {
    // Taking off the offset gives UTC, so from 12:00+01:00 to 12:00Z on the same day is 60 / 1440
    // of a day. Unless both offsets are known, the local clocks are compared as they stand.
    return to->localDays - *to->offsetMinutes / 1440 -
           (from->localDays - *from->offsetMinutes / 1440);
  }
  return to->localDays - from->localDays;
}

void addChangeIntervals(Comparison& comparison,
                        const BootstrapIntervals& first,
                        const BootstrapIntervals& second) {
  // Resamples are paired by their number, and the surplus of the longer set is unused.
  const std::size_t count = std::min(first.samples.size(), second.samples.size());
  const auto fill = [&](FigureChange& change, double ResampledFigures::*figure) {
    std::vector<double> changes(count);
    for (std::size_t i = 0; i < count; ++i) {
      changes[i] = second.samples[i].*figure - first.samples[i].*figure;
    }
    const FigureIntervals intervals = intervalsOf(changes);
    // intervalsOf skips NaN changes, such as those of a conic left unfitted in either resample. If
    // no number remains its bounds are NaN, and the change keeps no interval.
    if (std::isfinite(intervals.within95.low) && std::isfinite(intervals.within95.high)) {
      change.interval68 = {intervals.within68.low, intervals.within68.high};
      change.interval95 = {intervals.within95.low, intervals.within95.high};
    }
  };
  if (count == 0) {
    return;
  }
  fill(comparison.rmsChangeNm, &ResampledFigures::rmsNm);
  fill(comparison.peakToValleyChangeNm, &ResampledFigures::peakToValleyNm);
  fill(comparison.strehlChange, &ResampledFigures::strehl);
  // Present only when both analyses gave a conic.
  if (comparison.conicChange) {
    fill(*comparison.conicChange, &ResampledFigures::conic);
  }
}

}  // namespace couteau
