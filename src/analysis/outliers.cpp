#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "analysis.h"
#include "readings_model.h"

namespace couteau {

namespace {

// 1.4826 MAD estimates the standard deviation of normal readings.
constexpr double kMadScale = 1.4826;
// Of so few readings a zone, a reading's deviation from their median spreads wide: of normal
// readings in ten zones of two to four series, 5 scales flag about 1 good reading in 3000.
constexpr double kSpreadLimit = 5;
// The first scale comes out 40 % low at times: 7 of it still holds every genuine reading, and
// no blunder worth the name. A normal cut at 5 of its standard deviations loses a hundred-
// thousandth of its variance, no truncation to correct.
constexpr double kFirstCut = 7;
// A scale needs two deviations at least: of one, it is that reading's alone.
constexpr std::size_t kFewestResiduals = 2;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct Read {
  int series;
  double valueMm;
};

std::vector<Read> readingsOfZone(const Measurement& test, int zone) {
  std::vector<Read> read;
  for (std::size_t s = 0; s < test.readingsMm.size(); ++s) {
    const double value = test.readingsMm[s][static_cast<std::size_t>(zone)];
    if (!std::isnan(value)) {
      read.push_back({static_cast<int>(s), value});
    }
  }
  return read;
}

std::vector<double> valuesOfZone(const Measurement& test, int zone) {
  std::vector<double> values;
  for (const Read& reading : readingsOfZone(test, zone)) {
    values.push_back(reading.valueMm);
  }
  return values;
}

// The values' deviations from the centre, least first.
std::vector<double> deviationsOf(const std::vector<double>& values, double centre) {
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (const double value : values) {
    deviations.push_back(std::fabs(value - centre));
  }
  std::sort(deviations.begin(), deviations.end());
  return deviations;
}

// The pooled standard deviation of the readings about their zone's mean, each zone's readings
// less one its degrees of freedom, of the readings within cutMm of their zone's median, over the
// zones but leftOutZone. None without a degree of freedom.
std::optional<double> pooledDeviationMm(const Measurement& test, int leftOutZone, double cutMm) {
  double squares = 0;
  std::size_t freedom = 0;
  for (int z = 0; z < test.zoneCount(); ++z) {
    std::vector<double> values = valuesOfZone(test, z);
    if (z == leftOutZone || values.size() < 2) {
      continue;
    }
    const double median = medianOf(values);
    std::vector<double> kept;
    for (const double value : values) {
      if (std::fabs(value - median) <= cutMm) {
        kept.push_back(value);
      }
    }
    if (kept.size() < 2) {
      continue;
    }
    double mean = 0;
    for (const double value : kept) {
      mean += value / static_cast<double>(kept.size());
    }
    for (const double value : kept) {
      squares += (value - mean) * (value - mean);
    }
    freedom += kept.size() - 1;
  }
  if (freedom == 0) {
    return std::nullopt;
  }
  return std::sqrt(squares / static_cast<double>(freedom));
}

bool isOutlier(const std::vector<Outlier>& outliers, int zone, int series) {
  return std::any_of(outliers.begin(), outliers.end(), [&](const Outlier& outlier) {
    return outlier.zone == zone && outlier.series == series;
  });
}

// Of each zone read twice whose two readings differ by more than its limit, the reading further
// from the conic fitted through every reading not flagged, or both where no conic can be fitted.
void addPairOutliers(const Measurement& test,
                     const std::vector<double>& limitsMm,
                     std::vector<Outlier>& outliers) {
  struct Pair {
    int zone;
    double differenceMm;
  };
  std::vector<Pair> flagged;
  for (int z = 0; z < test.zoneCount(); ++z) {
    const std::vector<Read> read = readingsOfZone(test, z);
    if (read.size() == 2 &&
        std::fabs(read[1].valueMm - read[0].valueMm) > limitsMm[static_cast<std::size_t>(z)]) {
      flagged.push_back({z, std::fabs(read[1].valueMm - read[0].valueMm)});
    }
  }
  if (flagged.empty()) {
    return;
  }
  const double sense = test.gauge == Gauge::Inward ? -1 : 1;
  std::vector<ZoneSample> kept;
  for (int z = 0; z < test.zoneCount(); ++z) {
    if (std::any_of(flagged.begin(), flagged.end(), [&](const Pair& p) { return p.zone == z; })) {
      continue;
    }
    std::vector<double> values;
    for (const Read& read : readingsOfZone(test, z)) {
      if (!isOutlier(outliers, z, read.series)) {
        values.push_back(sense * read.valueMm);
      }
    }
    if (values.empty()) {
      continue;
    }
    double mean = 0;
    for (const double value : values) {
      mean += value / static_cast<double>(values.size());
    }
    double squares = 0;
    for (const double value : values) {
      squares += (value - mean) * (value - mean);
    }
    kept.push_back({test.zoneRadiusMm(z), values.size(), mean, squares});
  }
  const ConicFit fit = fitConic(kept, test.radiusMm, test.source);
  for (std::size_t i = 0; i < flagged.size(); ++i) {
    const int zone = flagged[i].zone;
    const std::vector<Read> read = readingsOfZone(test, zone);
    std::vector<Read> chosen = read;
    if (fit.given) {
      const double expected =
          fit.offsetMm +
          expectedReadingMm(test.zoneRadiusMm(zone), test.radiusMm, fit.conic, test.source);
      const double miss0 = std::fabs(sense * read[0].valueMm - expected);
      const double miss1 = std::fabs(sense * read[1].valueMm - expected);
      if (miss0 != miss1) {
        chosen = {miss0 > miss1 ? read[0] : read[1]};
      }
    }
    for (const Read& reading : chosen) {
      outliers.push_back({zone, reading.series, reading.valueMm, flagged[i].differenceMm,
                          limitsMm[static_cast<std::size_t>(zone)], OutlierRule::Pair, false});
    }
  }
}

}  // namespace

double gaugeStepMm(const Measurement& test) {
  const double unitMm = test.unit == LengthUnit::Inch ? kMmPerInch : 1;
  for (double step = test.unit == LengthUnit::Inch ? 1e-3 : 1e-2; step > 0.5e-6; step /= 10) {
    const bool whole = std::all_of(
        test.readingsMm.begin(), test.readingsMm.end(), [&](const std::vector<double>& series) {
          return std::all_of(series.begin(), series.end(), [&](double valueMm) {
            const double steps = valueMm / unitMm / step;
            return std::isnan(valueMm) || std::fabs(steps - std::round(steps)) <= 1e-6;
          });
        });
    if (whole) {
      return step * unitMm;
    }
  }
  return 0;
}

std::optional<double> readingScaleMm(const Measurement& test, int leftOutZone) {
  std::vector<double> residuals;
  for (int z = 0; z < test.zoneCount(); ++z) {
    std::vector<double> values = valuesOfZone(test, z);
    if (z == leftOutZone || values.size() < 2) {
      continue;
    }
    if (values.size() == 2) {
      // Each of two readings lies half their difference from the median: the difference over
      // the square root of 2 spreads as one reading does.
      residuals.push_back(std::fabs(values[1] - values[0]) / std::numbers::sqrt2);
      continue;
    }
    const double median = medianOf(values);
    const std::vector<double> deviations = deviationsOf(values, median);
    // The least deviation, the median reading's own (or one of the two about it), is the degree
    // of freedom the centre takes.
    residuals.insert(residuals.end(), deviations.begin() + 1, deviations.end());
  }
  if (residuals.size() < kFewestResiduals) {
    return std::nullopt;
  }
  // The median of the deviations only sets the blunders apart: of a few tens of deviations it
  // gives the scale to a quarter, where the pooled standard deviation of the readings left gives
  // it to an eighth. Its cut is wide, and widened to 5 pooled deviations while readings come in
  // (it only widens, so that it settles): a cut that leaves out genuine readings shrinks the
  // pooled deviation with them, down to where it holds by itself.
  double cutMm = kFirstCut * std::max(kMadScale * medianOf(residuals), gaugeStepMm(test));
  std::optional<double> scaleMm = pooledDeviationMm(test, leftOutZone, cutMm);
  while (scaleMm && kSpreadLimit * *scaleMm > cutMm) {
    cutMm = kSpreadLimit * *scaleMm;
    scaleMm = pooledDeviationMm(test, leftOutZone, cutMm);
  }
  return scaleMm;
}

std::vector<Outlier> findOutliers(const Measurement& test) {
  const double stepMm = gaugeStepMm(test);
  std::vector<Outlier> outliers;
  std::vector<double> pairLimitsMm(static_cast<std::size_t>(test.zoneCount()), kNoLimit);
  for (int z = 0; z < test.zoneCount(); ++z) {
    const std::vector<Read> read = readingsOfZone(test, z);
    const std::optional<double> scaleMm = readingScaleMm(test, z);
    if (read.size() < 2 || !scaleMm) {
      continue;
    }
    // A gauge reads in steps: the scale is never taken below its step.
    const double limitMm = kSpreadLimit * std::max(*scaleMm, stepMm);
    if (read.size() == 2) {
      // The difference of two readings spreads the square root of 2 times as far as one.
      pairLimitsMm[static_cast<std::size_t>(z)] = std::numbers::sqrt2 * limitMm;
      continue;
    }
    std::vector<double> values;
    values.reserve(read.size());
    for (const Read& reading : read) {
      values.push_back(reading.valueMm);
    }
    const double median = medianOf(values);
    for (const Read& reading : read) {
      const double deviation = std::fabs(reading.valueMm - median);
      if (deviation > limitMm) {
        outliers.push_back(
            {z, reading.series, reading.valueMm, deviation, limitMm, OutlierRule::Spread, false});
      }
    }
  }
  addPairOutliers(test, pairLimitsMm, outliers);
  std::sort(outliers.begin(), outliers.end(), [](const Outlier& a, const Outlier& b) {
    return a.zone != b.zone ? a.zone < b.zone : a.series < b.series;
  });
  return outliers;
}

void dropOutliers(std::vector<Outlier>& outliers, Measurement& test) {
  // A zone every reading of which is flagged keeps them all.
  for (Outlier& outlier : outliers) {
    const auto flagged = std::count_if(outliers.begin(), outliers.end(),
                                       [&](const Outlier& o) { return o.zone == outlier.zone; });
    outlier.dropped = static_cast<std::size_t>(flagged) < readingsOfZone(test, outlier.zone).size();
  }
  for (const Outlier& outlier : outliers) {
    if (outlier.dropped) {
      test.readingsMm[static_cast<std::size_t>(outlier.series)]
                     [static_cast<std::size_t>(outlier.zone)] = std::nan("");
    }
  }
}

std::vector<ReadingWarning> readingWarnings(const Measurement& test) {
  const double sense = test.gauge == Gauge::Inward ? -1 : 1;
  std::vector<ReadingWarning> warnings;
  for (std::size_t s = 0; s < test.readingsMm.size(); ++s) {
    const std::vector<double>& series = test.readingsMm[s];
    int previous = -1;
    for (int z = 0; z < test.zoneCount(); ++z) {
      const double value = series[static_cast<std::size_t>(z)];
      if (std::isnan(value)) {
        continue;
      }
      // A 0 is told as such, and taken for no reading when the next one is compared.
      if (value == 0) {
        warnings.push_back({WarningKind::Zero, z, static_cast<int>(s), value, -1, 0});
        continue;
      }
      if (previous >= 0) {
        const double before = series[static_cast<std::size_t>(previous)];
        const auto expected = [&](int zone) {
          return expectedReadingMm(test.zoneRadiusMm(zone), test.radiusMm, test.targetConic,
                                   test.source);
        };
        if (expected(z) > expected(previous) && sense * value <= sense * before) {
          warnings.push_back(
              {WarningKind::NotGrowing, z, static_cast<int>(s), value, previous, before});
        }
      }
      previous = z;
    }
  }
  return warnings;
}

}  // namespace couteau
