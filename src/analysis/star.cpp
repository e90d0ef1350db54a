#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "bessel_table.h"
#include "language.h"
#include "pupil_strehl.h"
#include "simulation.h"
#include "traced_mirror.h"

namespace couteau {

namespace {

// The figures are counted out to four diffraction radii, on a grid of this many intervals
// (even, and a multiple of 16, so that every quarter of p is one of its even points).
constexpr int kFigureIntervals = 512;
constexpr double kFigureReach = 4;
// The pupil is sampled finely enough that the phase of the integrand turns by no more than
// this between samples.
constexpr double kPhaseStep = 0.1;
constexpr int kFewestPupilSamples = 1024;
constexpr int kMostPupilSamples = 16384;

using Complex = std::complex<double>;

// The mirror's pupil sampled at the midpoints of equal steps of height over the annulus: each
// sample's weight is its h dh, its wavefront against the paraboloid less the best focus
// p + q h².
struct Pupil {
  std::vector<double> heightsMm;
  std::vector<double> weights;
  std::vector<double> wavefrontNm;
  std::vector<double> slopes;  // of the wavefront, nm per mm
  double area = 0;             // the sum of the weights, (a² - b²) / 2
  double pistonNm = 0;         // p
  double focusNmPerMm2 = 0;    // q
};

Pupil pupilOf(const MeasuredMirror& mirror, int samples) {
  const double inner = mirror.obstructionMm / 2;
  const double step = (mirror.diameterMm / 2 - inner) / samples;
  Pupil pupil;
  for (int q = 0; q < samples; ++q) {
    const double h = inner + (q + 0.5) * step;
    const WavefrontValue w = starWavefrontAt(mirror, h);
    pupil.heightsMm.push_back(h);
    pupil.weights.push_back(h * step);
    pupil.wavefrontNm.push_back(w.heightNm);
    pupil.slopes.push_back(w.slopeNmPerMm);
    pupil.area += h * step;
  }
  // The best focus: the a + b h² nearest the wavefront over the pupil's own weights.
  double meanU = 0;
  double meanW = 0;
  for (int q = 0; q < samples; ++q) {
    const auto i = static_cast<std::size_t>(q);
    meanU += pupil.weights[i] * pupil.heightsMm[i] * pupil.heightsMm[i] / pupil.area;
    meanW += pupil.weights[i] * pupil.wavefrontNm[i] / pupil.area;
  }
  double spread = 0;
  double covariance = 0;
  for (std::size_t i = 0; i < pupil.weights.size(); ++i) {
    const double u = pupil.heightsMm[i] * pupil.heightsMm[i] - meanU;
    spread += pupil.weights[i] * u * u;
    covariance += pupil.weights[i] * u * (pupil.wavefrontNm[i] - meanW);
  }
  pupil.focusNmPerMm2 = covariance / spread;
  pupil.pistonNm = meanW - pupil.focusNmPerMm2 * meanU;
  for (std::size_t i = 0; i < pupil.weights.size(); ++i) {
    const double h = pupil.heightsMm[i];
    pupil.wavefrontNm[i] -= meanW + pupil.focusNmPerMm2 * (h * h - meanU);
    pupil.slopes[i] -= 2 * pupil.focusNmPerMm2 * h;
  }
  return pupil;
}

// The largest transverse aberration of a pupil's rays, mm, defocused by waves.
double largestAberrationMm(const MeasuredMirror& mirror,
                           const Pupil& pupil,
                           double waves,
                           double wavelengthNm) {
  const double a = mirror.diameterMm / 2;
  const double focal = mirror.radiusMm / 2;
  double largest = 0;
  for (std::size_t i = 0; i < pupil.slopes.size(); ++i) {
    const double slope = pupil.slopes[i] + 2 * waves * wavelengthNm * pupil.heightsMm[i] / (a * a);
    largest = std::max(largest, std::fabs(focal * slope * kMmPerNm));
  }
  return largest;
}

// The field of a pupil, each sample's weight times its phase, defocused by waves (positive
// outside focus).
std::vector<Complex> fieldOf(const MeasuredMirror& mirror,
                             const Pupil& pupil,
                             double waves,
                             double wavelengthNm) {
  const double a = mirror.diameterMm / 2;
  std::vector<Complex> field;
  field.reserve(pupil.weights.size());
  for (std::size_t i = 0; i < pupil.weights.size(); ++i) {
    const double u = pupil.heightsMm[i] / a;
    const double phase =
        2 * std::numbers::pi * (pupil.wavefrontNm[i] / wavelengthNm + waves * u * u);
    field.push_back(std::polar(pupil.weights[i], phase));
  }
  return field;
}

// The intensity of each field at each radius (mm) of the image, against a perfect pupil's
// peak: |sum of field J0(kappa h rho)|² / area². The Bessel function of each sample and radius
// is shared by the fields.
std::vector<std::vector<double>> intensities(std::span<const std::vector<Complex>> fields,
                                             const Pupil& pupil,
                                             double kappa,
                                             const BesselTable& bessel,
                                             std::span<const double> radiiMm) {
  std::vector<std::vector<double>> result(fields.size(), std::vector<double>(radiiMm.size()));
  std::vector<Complex> sums(fields.size());
  const double norm = 1 / (pupil.area * pupil.area);
  for (std::size_t m = 0; m < radiiMm.size(); ++m) {
    std::fill(sums.begin(), sums.end(), Complex{});
    const double scale = kappa * radiiMm[m];
    for (std::size_t q = 0; q < pupil.heightsMm.size(); ++q) {
      const double j = bessel(scale * pupil.heightsMm[q]);
      for (std::size_t f = 0; f < fields.size(); ++f) {
        sums[f] += fields[f][q] * j;
      }
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      result[f][m] = std::norm(sums[f]) * norm;
    }
  }
  return result;
}

std::vector<double> evenRadii(double outerMm, int intervals) {
  std::vector<double> radii;
  for (int m = 0; m <= intervals; ++m) {
    radii.push_back(outerMm * m / intervals);
  }
  return radii;
}

int samplesFor(double kappa, double a, double reachMm) {
  const double turns = std::ceil(kappa * a * reachMm / kPhaseStep);
  return static_cast<int>(
      std::clamp(turns, double{kFewestPupilSamples}, double{kMostPupilSamples}));
}

struct Optics {
  double wavelengthNm;
  double kappa;  // 2 pi / (lambda f), per mm², the Bessel function's argument over h rho
  double diffractionMm;
};

StarFigures figuresOf(const MeasuredMirror& mirror, const Optics& optics) {
  const double a = mirror.diameterMm / 2;
  const double reach = kFigureReach * optics.diffractionMm;
  const Pupil pupil = pupilOf(
      mirror, samplesFor(optics.kappa, a,
                         reach + largestAberrationMm(mirror, pupilOf(mirror, kFewestPupilSamples),
                                                     0, optics.wavelengthNm)));
  const std::vector<Complex> field = fieldOf(mirror, pupil, 0, optics.wavelengthNm);
  StarFigures figures;
  // The peak of the image, integrated as the analysis integrates its own, at the pupil's focus.
  std::vector<double> joins;
  joins.reserve(mirror.wavefront.size());
  for (const ProfilePiece& piece : mirror.wavefront) {
    joins.push_back(piece.r1Mm);
  }
  figures.strehl = pupilStrehl(joins, mirror.obstructionMm / 2, a, optics.wavelengthNm,
                               [&](double h) -> WavefrontValue {
                                 const WavefrontValue w = starWavefrontAt(mirror, h);
                                 return {w.heightNm - pupil.pistonNm - pupil.focusNmPerMm2 * h * h,
                                         w.slopeNmPerMm - 2 * pupil.focusNmPerMm2 * h};
                               });

  const std::vector<double> radii = evenRadii(reach, kFigureIntervals);
  const BesselTable bessel(optics.kappa * a * reach);
  const std::vector<double> intensity =
      intensities(std::span(&field, 1), pupil, optics.kappa, bessel, radii).front();
  // By Parseval the whole energy is area / kappa² in these units: the fraction inside rho is
  // kappa² area times the integral of I rho drho, by Simpson's rule over each pair of
  // intervals.
  const double step = reach / kFigureIntervals;
  const std::vector<double> wanted = encircledRadiiUm(optics.diffractionMm * kUmPerMm);
  double inside = 0;
  std::size_t next = 0;
  for (int m = 0; m + 2 <= kFigureIntervals; m += 2) {
    const auto i = static_cast<std::size_t>(m);
    inside += step / 3 *
              (intensity[i] * radii[i] + 4 * intensity[i + 1] * radii[i + 1] +
               intensity[i + 2] * radii[i + 2]);
    while (next < wanted.size() && wanted[next] <= radii[i + 2] * kUmPerMm * (1 + 1e-12)) {
      figures.encircledEnergy.push_back(
          {wanted[next], optics.kappa * optics.kappa * pupil.area * inside});
      ++next;
    }
  }

  // The first minimum of the grid, then golden sections of its two intervals.
  for (std::size_t m = 1; m + 1 < intensity.size(); ++m) {
    if (intensity[m] <= intensity[m - 1] && intensity[m] < intensity[m + 1]) {
      const auto at = [&](double rho) {
        return intensities(std::span(&field, 1), pupil, optics.kappa, bessel, std::span(&rho, 1))
            .front()
            .front();
      };
      const double ratio = (std::sqrt(5.0) - 1) / 2;
      double low = radii[m - 1];
      double high = radii[m + 1];
      for (int k = 0; k < 40; ++k) {
        const double left = high - ratio * (high - low);
        const double right = low + ratio * (high - low);
        if (at(left) < at(right)) {
          high = right;
        } else {
          low = left;
        }
      }
      figures.firstDarkRingUm = (low + high) / 2 * kUmPerMm;
      break;
    }
  }
  return figures;
}

// Where the picture in focus fades to black, from its centre to its side: the rings end in
// a circle, not in the picture's square edge.
constexpr double kFadeFrom = 0.75;

// A square image of the radial intensity, halfWidthMm from its centre to its side: in focus
// the square root of the intensity against the perfect peak, faded with a raised cosine from
// kFadeFrom of the half width to black at it; out of focus the intensity against its own
// brightest.
GreyPicture imageOf(std::span<const double> intensity,
                    double outerMm,
                    double halfWidthMm,
                    int sizePx,
                    bool focused,
                    double brightest) {
  const auto size = static_cast<std::size_t>(sizePx);
  GreyPicture image{sizePx, sizePx, std::vector<std::uint8_t>(size * size)};
  const double pixelMm = 2 * halfWidthMm / sizePx;
  const double perStep = static_cast<double>(intensity.size() - 1) / outerMm;
  std::uint8_t* level = image.levels.data();
  for (int row = 0; row < sizePx; ++row) {
    const double y = (sizePx / 2.0 - row - 0.5) * pixelMm;
    for (int column = 0; column < sizePx; ++column, ++level) {
      const double x = (column + 0.5 - sizePx / 2.0) * pixelMm;
      const double radius = std::sqrt(x * x + y * y);
      const double place = radius * perStep;
      const auto i = std::min(static_cast<std::size_t>(place), intensity.size() - 2);
      const double value =
          intensity[i] + (intensity[i + 1] - intensity[i]) * (place - static_cast<double>(i));
      double shade = value / brightest;
      if (focused) {
        const double fade =
            std::clamp((radius / halfWidthMm - kFadeFrom) / (1 - kFadeFrom), 0.0, 1.0);
        shade = std::sqrt(std::max(0.0, value)) * (1 + std::cos(std::numbers::pi * fade)) / 2;
      }
      *level = greyLevel(std::clamp(shade, 0.0, 1.0));
    }
  }
  return image;
}

// The views of the defocus values of one size, inside and outside focus alike, worked out
// together: they share their field and every Bessel function.
void addViews(const MeasuredMirror& measured,
              const MeasuredMirror& perfect,
              std::span<const double> defocusWaves,
              double size,
              const Optics& optics,
              int sizePx,
              std::vector<StarView>& views) {
  const double a = measured.diameterMm / 2;
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < defocusWaves.size(); ++i) {
    if (std::fabs(defocusWaves[i]) == size) {
      taken.push_back(i);
    }
  }
  double halfWidth = kFigureReach * optics.diffractionMm;
  double spread = 0;
  if (size != 0) {
    for (const MeasuredMirror* mirror : {&measured, &perfect}) {
      const Pupil pupil = pupilOf(*mirror, kFewestPupilSamples);
      for (const std::size_t i : taken) {
        spread = std::max(
            spread, largestAberrationMm(*mirror, pupil, defocusWaves[i], optics.wavelengthNm));
      }
    }
    halfWidth = 1.15 * spread + 1.5 * optics.diffractionMm;
  }
  const double outer = halfWidth * std::numbers::sqrt2;
  const int samples = samplesFor(optics.kappa, a, outer + spread);
  // Both pupils have the same heights and weights.
  const Pupil pupils[] = {pupilOf(measured, samples), pupilOf(perfect, samples)};
  std::vector<std::vector<Complex>> fields;
  for (const std::size_t i : taken) {
    for (int p = 0; p < 2; ++p) {
      fields.push_back(
          fieldOf(p == 0 ? measured : perfect, pupils[p], defocusWaves[i], optics.wavelengthNm));
    }
  }
  // Two radii a pixel, so that the rings stay sharp between them.
  const std::vector<double> radii = evenRadii(outer, 2 * sizePx);
  const std::vector<std::vector<double>> shown =
      intensities(fields, pupils[0], optics.kappa, BesselTable(optics.kappa * a * outer), radii);
  for (std::size_t t = 0; t < taken.size(); ++t) {
    const std::vector<double>& inMeasured = shown[2 * t];
    const std::vector<double>& inPerfect = shown[2 * t + 1];
    StarView& view = views[taken[t]];
    view.defocusWaves = defocusWaves[taken[t]];
    view.halfWidthUm = halfWidth * kUmPerMm;
    view.peaks.measured = *std::max_element(inMeasured.begin(), inMeasured.end());
    view.peaks.perfect = *std::max_element(inPerfect.begin(), inPerfect.end());
    view.pictures.measured =
        imageOf(inMeasured, outer, halfWidth, sizePx, size == 0, view.peaks.measured);
    view.pictures.perfect =
        imageOf(inPerfect, outer, halfWidth, sizePx, size == 0, view.peaks.perfect);
  }
}

}  // namespace

std::vector<double> encircledRadiiUm(double diffractionRadiusUm) {
  std::vector<double> radii;
  for (int quarter = 1; quarter <= 4 * kFigureReach; ++quarter) {
    radii.push_back(diffractionRadiusUm * quarter / 4);
  }
  return radii;
}

StarTest starTest(const MeasuredMirror& mirror, const StarSetting& setting) {
  checkSimulable(mirror);
  checkWavelength(setting.wavelengthNm);
  checkPictureSize(setting.sizePx);
  for (const double waves : setting.defocusWaves) {
    if (!std::isfinite(waves) || std::fabs(waves) > 100) {
      throw AnalysisError(translated("the defocus must be within 100 waves of the focus"));
    }
  }
  const double wavelengthMm = setting.wavelengthNm * kMmPerNm;
  const double focal = mirror.radiusMm / 2;
  const Optics optics{setting.wavelengthNm, 2 * std::numbers::pi / (wavelengthMm * focal),
                      diffractionRadiusMm(mirror, setting.wavelengthNm)};
  const MeasuredMirror perfect = perfectMirror(mirror);
  StarTest test;
  test.diffractionRadiusUm = optics.diffractionMm * kUmPerMm;
  test.measured = figuresOf(mirror, optics);
  test.perfect = figuresOf(perfect, optics);
  test.views.resize(setting.defocusWaves.size());
  std::vector<double> sizes;
  for (const double waves : setting.defocusWaves) {
    if (std::find(sizes.begin(), sizes.end(), std::fabs(waves)) == sizes.end()) {
      sizes.push_back(std::fabs(waves));
      addViews(mirror, perfect, setting.defocusWaves, sizes.back(), optics, setting.sizePx,
               test.views);
    }
  }
  return test;
}

}  // namespace couteau
