#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

#include "analysis.h"
#include "readings_model.h"

namespace couteau {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// FNV-1a over the bits of each number, every NaN alike.
class Hash {
 public:
  void add(double value) {
    const double canonical = std::isnan(value) ? kNan : value;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &canonical, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
      hash_ = (hash_ ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325;
};

// What the figures are made of: the mirror, its zones, how they were read and the readings.
std::uint64_t seedOf(const Measurement& test) {
  Hash hash;
  for (const double value :
       {test.diameterMm, test.radiusMm, test.targetConic, static_cast<double>(test.zoneForm),
        static_cast<double>(test.source), static_cast<double>(test.gauge)}) {
    hash.add(value);
  }
  for (const double edge : test.zonesMm) {
    hash.add(edge);
  }
  for (const std::vector<double>& series : test.readingsMm) {
    for (const double reading : series) {
      hash.add(reading);
    }
  }
  return hash.value();
}

// SplitMix64 (Steele, Lea and Flood), a stream for each resample from the seed and its number:
// no resample depends on which thread draws it, or on the others.
class Draws {
 public:
  Draws(std::uint64_t seed, std::uint64_t resample) : state_(mix(seed ^ mix(resample + 1))) {}

  // Uniform in [0, n): the draws from the last incomplete run of n values are drawn again.
  std::size_t below(std::size_t n) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = kLargest - kLargest % n;
    std::uint64_t value = next();
    while (value >= limit) {
      value = next();
    }
    return static_cast<std::size_t>(value % n);
  }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  std::uint64_t next() { return mix(state_ += 0x9e3779b97f4a7c15); }

  std::uint64_t state_;
};

ResampledFigures resampledFigures(const WavefrontFigures& disc,
                                  const std::optional<WavefrontFigures>& annulus,
                                  const ConicFit& conic,
                                  double targetConic) {
  return {disc.rmsNm,
          disc.peakToValleyNm,
          disc.strehl,
          annulus ? annulus->rmsNm : kNan,
          annulus ? annulus->peakToValleyNm : kNan,
          annulus ? annulus->strehl : kNan,
          conic.given ? conic.conic : kNan,
          correctionOf(conic, targetConic).value_or(kNan)};
}

// Each resample's figures, row by row.
struct Resamples {
  std::vector<ResampledFigures> figures;
  std::vector<double> transverseUm;  // a row of zones per resample
  std::vector<double> heightNm;
  std::vector<double> profileNm;  // a row of the profile's points per resample
};

class Resampler {
 public:
  Resampler(const Analysis& analysis, const AnalysisOptions& options, Resamples& out)
      : analysis_(analysis),
        median_(options.median),
        model_(analysis.test, analysis.obstructionMm, options.wavelengthNm),
        refit_(samplesOf(analysis), analysis.test.radiusMm, analysis.test.source, analysis.conic),
        out_(out) {
    const Measurement& test = analysis.test;
    for (int z = 0; z < test.zoneCount(); ++z) {
      std::vector<double>& read = zoneReadings_.emplace_back();
      for (const std::vector<double>& series : test.readingsMm) {
        if (!std::isnan(series[static_cast<std::size_t>(z)])) {
          read.push_back(series[static_cast<std::size_t>(z)]);
        }
      }
    }
    forEachProfilePoint(analysis.residual, [&](std::size_t, double) { ++profilePoints_; });
  }

  // Some zone's readings differ.
  bool scatter() const {
    return std::any_of(zoneReadings_.begin(), zoneReadings_.end(), [](const auto& read) {
      return std::any_of(read.begin(), read.end(), [&](double v) { return v != read.front(); });
    });
  }
  std::size_t profilePoints() const { return profilePoints_; }

  // Resamples [begin, end) drawn from the seed into their rows.
  void draw(std::uint64_t seed, std::size_t begin, std::size_t end) const {
    const std::size_t zones = zoneReadings_.size();
    std::vector<double> readings(zones);
    std::vector<ZoneSample> samples(zones);
    std::vector<double> drawn;
    ReadingsModel::Figures figures;
    for (std::size_t r = begin; r < end; ++r) {
      Draws draws(seed, r);
      for (std::size_t z = 0; z < zones; ++z) {
        const std::vector<double>& read = zoneReadings_[z];
        double sum = 0;
        drawn.clear();
        for (std::size_t k = 0; k < read.size(); ++k) {
          const double value = read.size() == 1 ? read.front() : read[draws.below(read.size())];
          sum += value;
          if (median_) {
            drawn.push_back(value);
          }
        }
        const double mean = sum / static_cast<double>(read.size());
        readings[z] = median_ ? medianOf(drawn) : mean;
        // The conic's standard error, which alone the squares serve, is not resampled.
        samples[z] = {analysis_.zones[z].radiusMm, read.size(), model_.sense() * mean, 0};
      }
      model_.figures(readings, figures);
      record(r, figures.disc, figures.annulus, refit_.fit(samples), figures.transverseUm,
             figures.heightNm, figures.residual);
    }
  }

  // The analysis's own figures in every row.
  void repeatAnalysis(std::size_t resamples) const {
    std::vector<double> transverse;
    std::vector<double> heights;
    for (const ZoneFigures& zone : analysis_.zones) {
      transverse.push_back(zone.transverseUm);
      heights.push_back(zone.heightNm);
    }
    for (std::size_t r = 0; r < resamples; ++r) {
      record(r, analysis_.disc, analysis_.annulus, analysis_.conic, transverse, heights,
             analysis_.residual);
    }
  }

 private:
  void record(std::size_t r,
              const WavefrontFigures& disc,
              const std::optional<WavefrontFigures>& annulus,
              const ConicFit& conic,
              const std::vector<double>& transverseUm,
              const std::vector<double>& heightNm,
              const Profile& residual) const {
    out_.figures[r] = resampledFigures(disc, annulus, conic, analysis_.test.targetConic);
    const std::size_t zones = transverseUm.size();
    std::copy(transverseUm.begin(), transverseUm.end(),
              out_.transverseUm.begin() + static_cast<std::ptrdiff_t>(r * zones));
    std::copy(heightNm.begin(), heightNm.end(),
              out_.heightNm.begin() + static_cast<std::ptrdiff_t>(r * zones));
    double* row = out_.profileNm.data() + r * profilePoints_;
    forEachProfilePoint(
        residual, [&](std::size_t piece, double rMm) { *row++ = residual[piece].heightAt(rMm); });
  }

  // Where the zones are and how many readings each has, all that the refit starts from.
  static std::vector<ZoneSample> samplesOf(const Analysis& analysis) {
    std::vector<ZoneSample> samples;
    samples.reserve(analysis.zones.size());
    for (const ZoneFigures& zone : analysis.zones) {
      samples.push_back({zone.radiusMm, zone.readings, 0, 0});
    }
    return samples;
  }

  const Analysis& analysis_;
  bool median_;
  ReadingsModel model_;
  ConicRefit refit_;
  std::vector<std::vector<double>> zoneReadings_;
  std::size_t profilePoints_ = 0;
  Resamples& out_;
};

// The intervals of column `column` of rows of `columns` values.
FigureIntervals columnIntervals(const std::vector<double>& rows,
                                std::size_t columns,
                                std::size_t column,
                                std::vector<double>& buffer) {
  buffer.clear();
  for (std::size_t i = column; i < rows.size(); i += columns) {
    buffer.push_back(rows[i]);
  }
  return intervalsOf(buffer);
}

WavefrontIntervals wavefrontIntervals(const std::vector<ResampledFigures>& figures,
                                      double ResampledFigures::*rms,
                                      double ResampledFigures::*peakToValley,
                                      double ResampledFigures::*strehl) {
  std::vector<double> values(figures.size());
  const auto of = [&](double ResampledFigures::*field) {
    std::transform(figures.begin(), figures.end(), values.begin(),
                   [&](const ResampledFigures& f) { return f.*field; });
    return intervalsOf(values);
  };
  WavefrontIntervals intervals;
  intervals.rmsNm = of(rms);
  intervals.peakToValleyNm = of(peakToValley);
  intervals.strehl = of(strehl);
  const auto good = std::count_if(figures.begin(), figures.end(),
                                  [&](const ResampledFigures& f) { return f.*strehl >= 0.8; });
  intervals.strehlAtLeast08Probability =
      static_cast<double>(good) / static_cast<double>(figures.size());
  return intervals;
}

// Every figure of every resample is a number where the analysis gives one: none overflowed on
// the way. A resample's conic may be left unfitted (NaN), never infinite.
bool finiteResamples(const Resamples& rows, bool annulus) {
  const auto finite = [](double value) { return std::isfinite(value); };
  for (const ResampledFigures& f : rows.figures) {
    if (!finite(f.rmsNm) || !finite(f.peakToValleyNm) || !finite(f.strehl) ||
        (annulus &&
         !(finite(f.annulusRmsNm) && finite(f.annulusPeakToValleyNm) && finite(f.annulusStrehl))) ||
        std::isinf(f.conic) || std::isinf(f.correctionPercent)) {
      return false;
    }
  }
  for (const std::vector<double>* row : {&rows.transverseUm, &rows.heightNm, &rows.profileNm}) {
    if (!std::all_of(row->begin(), row->end(), finite)) {
      return false;
    }
  }
  return true;
}

bool finiteBounds(const FigureIntervals& intervals) {
  return std::isfinite(intervals.within68.low) && std::isfinite(intervals.within68.high) &&
         std::isfinite(intervals.within95.low) && std::isfinite(intervals.within95.high);
}

// Threads enough for the machine, each worth its start for a few hundred resamples.
std::size_t threadsFor(std::size_t resamples, unsigned asked) {
  constexpr std::size_t kResamplesPerThread = 250;
  if (asked > 0) {
    return std::min<std::size_t>(asked, resamples);
  }
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>((resamples + kResamplesPerThread - 1) / kResamplesPerThread, 1,
                                 cores);
}

}  // namespace

FigureIntervals intervalsOf(std::span<const double> values) {
  std::vector<double> kept;
  kept.reserve(values.size());
  std::copy_if(values.begin(), values.end(), std::back_inserter(kept),
               [](double v) { return !std::isnan(v); });
  if (kept.empty()) {
    return {{kNan, kNan}, {kNan, kNan}};
  }
  // Each percentile lies between two neighbouring order statistics: each selected among the
  // values above the one before, rather than all of them sorted.
  constexpr std::array<double, 4> kPercentiles{0.025, 0.16, 0.84, 0.975};
  std::array<double, 4> quantiles{};
  auto from = kept.begin();
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    const double position = kPercentiles[i] * static_cast<double>(kept.size() - 1);
    const auto below = static_cast<std::ptrdiff_t>(position);
    const auto nth = kept.begin() + below;
    if (nth >= from) {
      std::nth_element(from, nth, kept.end());
      from = nth + 1;
    }
    const double above = nth + 1 == kept.end() ? *nth : *std::min_element(nth + 1, kept.end());
    quantiles[i] = *nth + (position - static_cast<double>(below)) * (above - *nth);
  }
  return {{quantiles[1], quantiles[2]}, {quantiles[0], quantiles[3]}};
}

BootstrapIntervals bootstrapIntervals(const Analysis& analysis,
                                      const AnalysisOptions& options,
                                      const BootstrapOptions& bootstrap) {
  BootstrapIntervals intervals;
  intervals.resamples = std::max<std::size_t>(1, bootstrap.resamples);
  intervals.seed = seedOf(analysis.test);
  const std::size_t resamples = intervals.resamples;
  const std::size_t zones = analysis.zones.size();

  Resamples rows;
  const Resampler resampler(analysis, options, rows);
  const std::size_t points = resampler.profilePoints();
  rows.figures.resize(resamples);
  rows.transverseUm.resize(resamples * zones);
  rows.heightNm.resize(resamples * zones);
  rows.profileNm.resize(resamples * points);
  intervals.scatter = resampler.scatter();
  if (!intervals.scatter) {
    resampler.repeatAnalysis(resamples);
  } else {
    const std::size_t threads = threadsFor(resamples, bootstrap.threads);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    const auto run = [&](std::size_t t) {
      try {
        resampler.draw(intervals.seed, t * resamples / threads, (t + 1) * resamples / threads);
      } catch (...) {
        failures[t] = std::current_exception();
      }
    };
    for (std::size_t t = 1; t < threads; ++t) {
      workers.emplace_back(run, t);
    }
    run(0);
    for (std::thread& worker : workers) {
      worker.join();
    }
    for (const std::exception_ptr& failure : failures) {
      if (failure) {
        std::rethrow_exception(failure);
      }
    }
  }

  if (!finiteResamples(rows, analysis.annulus.has_value())) {
    throw beyondRange();
  }
  intervals.samples = std::move(rows.figures);
  const std::vector<ResampledFigures>& figures = intervals.samples;
  intervals.disc = wavefrontIntervals(figures, &ResampledFigures::rmsNm,
                                      &ResampledFigures::peakToValleyNm, &ResampledFigures::strehl);
  if (analysis.annulus) {
    intervals.annulus = wavefrontIntervals(figures, &ResampledFigures::annulusRmsNm,
                                           &ResampledFigures::annulusPeakToValleyNm,
                                           &ResampledFigures::annulusStrehl);
  }
  std::vector<double> buffer(resamples);
  if (analysis.conic.given) {
    std::transform(figures.begin(), figures.end(), buffer.begin(),
                   [](const ResampledFigures& f) { return f.conic; });
    intervals.conic = intervalsOf(buffer);
  }
  if (analysis.correctionPercent) {
    std::transform(figures.begin(), figures.end(), buffer.begin(),
                   [](const ResampledFigures& f) { return f.correctionPercent; });
    intervals.correctionPercent = intervalsOf(buffer);
  }
  // Each resample's conic left unfitted leaves no interval.
  for (const std::optional<FigureIntervals>* fit :
       {&intervals.conic, &intervals.correctionPercent}) {
    if (*fit && !finiteBounds(**fit)) {
      throw beyondRange();
    }
  }
  for (std::size_t z = 0; z < zones; ++z) {
    intervals.zoneTransverseUm.push_back(columnIntervals(rows.transverseUm, zones, z, buffer));
    intervals.zoneHeightNm.push_back(columnIntervals(rows.heightNm, zones, z, buffer));
  }
  forEachProfilePoint(analysis.residual,
                      [&](std::size_t, double rMm) { intervals.profileRadiiMm.push_back(rMm); });
  for (std::size_t p = 0; p < points; ++p) {
    intervals.profileHeightNm.push_back(columnIntervals(rows.profileNm, points, p, buffer));
  }
  return intervals;
}

}  // namespace couteau
