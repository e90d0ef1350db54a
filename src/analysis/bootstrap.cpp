#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>

#include "analysis.h"
#include "readings_model.h"

namespace couteau {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallest = std::numeric_limits<double>::min();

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

  // Standard normal, by Box and Muller's transform, the pair's second kept for the next call.
  double normal() {
    if (spare_) {
      spare_ = false;
      return second_;
    }
    const double radius = std::sqrt(-2 * std::log(uniform()));
    const double angle = 2 * std::numbers::pi * uniform();
    spare_ = true;
    second_ = radius * std::sin(angle);
    return radius * std::cos(angle);
  }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  std::uint64_t next() { return mix(state_ += 0x9e3779b97f4a7c15); }
  // In (0, 1), never 0, whose logarithm the transform takes.
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }

  std::uint64_t state_;
  bool spare_ = false;
  double second_ = 0;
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
  // (s / sigma)² of each resample's scale sigma drawn about the pooled scale s: what takes a
  // figure's bias at the drawn scale back to its bias at s.
  std::vector<double> scaleWeight;
};

class Resampler {
 public:
  Resampler(const Analysis& analysis,
            const AnalysisOptions& options,
            bool normsAndConicOnly,
            Resamples& out)
      : analysis_(analysis),
        median_(options.median),
        normsAndConicOnly_(normsAndConicOnly),
        model_(analysis.test, analysis.obstructionMm, options.wavelengthNm),
        refit_(samplesOf(analysis), analysis.test.radiusMm, analysis.test.source, analysis.conic),
        out_(out) {
    const Measurement& test = analysis.test;
    double squares = 0;
    bool differ = false;
    for (int z = 0; z < test.zoneCount(); ++z) {
      const ZoneFigures& zone = analysis.zones[static_cast<std::size_t>(z)];
      std::optional<double> first;
      for (const std::vector<double>& series : test.readingsMm) {
        const double reading = series[static_cast<std::size_t>(z)];
        if (!std::isnan(reading)) {
          squares += (reading - zone.meanMm) * (reading - zone.meanMm);
          differ = differ || (first && reading != *first);
          first = first.value_or(reading);
        }
      }
      degrees_ += zone.readings > 0 ? zone.readings - 1 : 0;
    }
    // Readings alike leave no scale, whatever the rounding of their mean.
    scaleMm_ = differ ? std::sqrt(squares / static_cast<double>(degrees_)) : 0;
    if (!normsAndConicOnly_) {
      forEachProfilePoint(analysis.residual, [&](std::size_t, double) { ++profilePoints_; });
    }
  }

  // Some zone's readings differ.
  bool scatter() const { return scaleMm_ > 0; }
  std::size_t degreesOfFreedom() const { return degrees_; }
  std::size_t profilePoints() const { return profilePoints_; }

  // Resamples [begin, end) drawn from the seed into their rows: every zone read again as many
  // times as it was, each reading its zone's mean (or median) off by a normal error of a scale
  // sigma, itself drawn as the pooled scale s of the readings about their zones' means could
  // have come out of it: sigma = s sqrt(nu / chi²), chi² of the nu degrees of freedom of s. A
  // figure linear in the readings then spreads as Student's t of nu degrees: its intervals hold
  // for two series as for twenty.
  void draw(std::uint64_t seed, std::size_t begin, std::size_t end) const {
    const std::size_t zones = analysis_.zones.size();
    std::vector<double> readings(zones);
    std::vector<ZoneSample> samples(zones);
    std::vector<double> errors;
    ReadingsModel::Figures figures;
    for (std::size_t r = begin; r < end; ++r) {
      Draws draws(seed, r);
      double chiSquare = 0;
      for (std::size_t k = 0; k < degrees_; ++k) {
        const double normal = draws.normal();
        chiSquare += normal * normal;
      }
      const double ratio = chiSquare / static_cast<double>(degrees_);
      const double sigma = scaleMm_ / std::sqrt(ratio);
      out_.scaleWeight[r] = ratio;
      for (std::size_t z = 0; z < zones; ++z) {
        const ZoneFigures& zone = analysis_.zones[z];
        errors.resize(zone.readings);
        double sum = 0;
        for (double& error : errors) {
          error = sigma * draws.normal();
          sum += error;
        }
        const double mean = zone.meanMm + sum / static_cast<double>(errors.size());
        readings[z] = median_ ? zone.medianMm + medianOf(errors) : mean;
        // The conic's standard error, which alone the squares serve, is not resampled.
        samples[z] = {zone.radiusMm, zone.readings, model_.sense() * readings[z], 0};
      }
      model_.figures(readings, figures, !normsAndConicOnly_);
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
      out_.scaleWeight[r] = 1;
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
    if (normsAndConicOnly_) {
      return;
    }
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
  bool normsAndConicOnly_;
  ReadingsModel model_;
  ConicRefit refit_;
  std::size_t degrees_ = 0;  // of the pooled scale: each zone's readings less one
  double scaleMm_ = 0;       // the readings' pooled standard deviation about their zones' means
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

// A wavefront figure measured on a mirror is its truth plus what the reading errors add: the RMS
// and the P-V are norms, which noise only ever lengthens, the Strehl's -ln is about the square
// of the RMS. On the scale where that bias adds (the square of a norm, the Strehl's -ln) it is
// the same again in the resamples about the measured wavefront: each resample's value less
// twice the bias is then spread about the truth as the measured one is, and is never below 0,
// where a mirror without error lies.
struct Debiased {
  double (*toScale)(double);
  double (*fromScale)(double);
};
constexpr Debiased kNorm{[](double v) { return v * v; }, [](double v) { return std::sqrt(v); }};
// A Strehl so small as to round to 0 is as far from 1 as the range of numbers allows.
constexpr Debiased kStrehl{[](double v) { return -std::log(std::max(v, kSmallest)); },
                           [](double v) { return std::exp(-v); }};

// A figure measured at `measured` and its resamples, each taken to the truth's side by the bias
// the resamples show.
struct Debiasing {
  double measured;
  std::vector<double> values;
};

Debiasing debiased(const std::vector<ResampledFigures>& figures,
                   const std::vector<double>& scaleWeight,
                   double ResampledFigures::*field,
                   double measured,
                   const Debiased& scale) {
  // The bias at the pooled scale: the bias grows as sigma², which each resample drew apart.
  const double at = scale.toScale(measured);
  double bias = 0;
  for (std::size_t r = 0; r < figures.size(); ++r) {
    bias += (scale.toScale(figures[r].*field) - at) * scaleWeight[r];
  }
  bias /= static_cast<double>(figures.size());
  Debiasing result{measured, std::vector<double>(figures.size())};
  // Without scatter every resample is the measured figure itself, digit for digit.
  if (bias == 0) {
    std::transform(figures.begin(), figures.end(), result.values.begin(),
                   [&](const ResampledFigures& f) { return f.*field; });
    return result;
  }
  // The measured figure stands above its truth by the bias once, each resample by it twice.
  result.measured = scale.fromScale(std::max(0.0, at - bias));
  std::transform(figures.begin(), figures.end(), result.values.begin(),
                 [&](const ResampledFigures& f) {
                   return scale.fromScale(std::max(0.0, scale.toScale(f.*field) - 2 * bias));
                 });
  return result;
}

WavefrontIntervals wavefrontIntervals(const std::vector<ResampledFigures>& figures,
                                      const std::vector<double>& scaleWeight,
                                      const WavefrontFigures& measured,
                                      double ResampledFigures::*rms,
                                      double ResampledFigures::*peakToValley,
                                      double ResampledFigures::*strehl,
                                      bool normsAndConicOnly) {
  WavefrontIntervals intervals;
  const Debiasing rmsNm = debiased(figures, scaleWeight, rms, measured.rmsNm, kNorm);
  intervals.rmsNm = intervalsOf(rmsNm.values);
  intervals.debiasedRmsNm = rmsNm.measured;
  const Debiasing peakToValleyNm =
      debiased(figures, scaleWeight, peakToValley, measured.peakToValleyNm, kNorm);
  intervals.peakToValleyNm = intervalsOf(peakToValleyNm.values);
  intervals.debiasedPeakToValleyNm = peakToValleyNm.measured;
  if (normsAndConicOnly) {
    intervals.strehl = intervalsOf({});
    intervals.strehlAtLeast08Probability = kNan;
    return intervals;
  }
  intervals.strehls = debiased(figures, scaleWeight, strehl, measured.strehl, kStrehl).values;
  const std::vector<double>& strehls = intervals.strehls;
  intervals.strehl = intervalsOf(strehls);
  const auto good =
      std::count_if(strehls.begin(), strehls.end(), [](double s) { return s >= 0.8; });
  intervals.strehlAtLeast08Probability =
      static_cast<double>(good) / static_cast<double>(figures.size());
  return intervals;
}

// Every figure of every resample is a number where the analysis gives one: none overflowed on
// the way. A resample's conic may be left unfitted (NaN), never infinite; its Strehl is NaN where
// it was left out.
bool finiteResamples(const Resamples& rows, bool annulus, bool strehl) {
  const auto finite = [](double value) { return std::isfinite(value); };
  for (const ResampledFigures& f : rows.figures) {
    if (!finite(f.rmsNm) || !finite(f.peakToValleyNm) || (strehl && !finite(f.strehl)) ||
        (annulus && !(finite(f.annulusRmsNm) && finite(f.annulusPeakToValleyNm) &&
                      (!strehl || finite(f.annulusStrehl)))) ||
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
  const bool normsAndConicOnly = bootstrap.normsAndConicOnly;
  const Resampler resampler(analysis, options, normsAndConicOnly, rows);
  const std::size_t points = resampler.profilePoints();
  rows.figures.resize(resamples);
  rows.transverseUm.resize(resamples * zones);
  rows.heightNm.resize(resamples * zones);
  rows.profileNm.resize(resamples * points);
  rows.scaleWeight.resize(resamples);
  intervals.scatter = resampler.scatter();
  intervals.degreesOfFreedom = resampler.degreesOfFreedom();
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

  if (!finiteResamples(rows, analysis.annulus.has_value(), !normsAndConicOnly)) {
    throw beyondRange();
  }
  intervals.samples = std::move(rows.figures);
  const std::vector<ResampledFigures>& figures = intervals.samples;
  intervals.disc = wavefrontIntervals(figures, rows.scaleWeight, analysis.disc,
                                      &ResampledFigures::rmsNm, &ResampledFigures::peakToValleyNm,
                                      &ResampledFigures::strehl, normsAndConicOnly);
  if (analysis.annulus) {
    intervals.annulus = wavefrontIntervals(figures, rows.scaleWeight, *analysis.annulus,
                                           &ResampledFigures::annulusRmsNm,
                                           &ResampledFigures::annulusPeakToValleyNm,
                                           &ResampledFigures::annulusStrehl, normsAndConicOnly);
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
  if (normsAndConicOnly) {
    return intervals;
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
