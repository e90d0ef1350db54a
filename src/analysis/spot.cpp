#include <algorithm>
#include <cmath>
#include <numbers>

#include "simulation.h"
#include "traced_mirror.h"

namespace couteau {

namespace {

constexpr int kRays = 8192;

// Rays through equal areas of the annulus, at heights sqrt(b² + u (a² - b²)), and turned by
// the golden angle one from the next, so that they spread evenly over the pupil.
struct Rays {
  std::vector<double> heightsMm;
  std::vector<double> anglesRad;
};

Rays raysOver(const MeasuredMirror& mirror) {
  const double a = mirror.diameterMm / 2;
  const double b = mirror.obstructionMm / 2;
  const double turn = 2 * std::numbers::pi / (std::numbers::phi * std::numbers::phi);
  Rays rays;
  for (int j = 0; j < kRays; ++j) {
    const double u = (j + 0.5) / kRays;
    rays.heightsMm.push_back(std::sqrt(b * b + u * (a * a - b * b)));
    rays.anglesRad.push_back(turn * j);
  }
  return rays;
}

struct Landing {
  std::vector<double> aberrationsMm;  // each ray's signed distance from the centre, at focus
  SpotFigures figures;
};

Landing landingOf(const MeasuredMirror& mirror, const Rays& rays, double diffractionUm) {
  const double focal = mirror.radiusMm / 2;
  Landing landing;
  // In the paraxial focal plane a ray lands at -f W'(h); a plane delta further, delta h / f
  // nearer the axis: delta is the least squares of the landings.
  double along = 0;
  double squares = 0;
  for (const double h : rays.heightsMm) {
    const double landed = -focal * starWavefrontAt(mirror, h).slopeNmPerMm * kMmPerNm;
    landing.aberrationsMm.push_back(landed);
    along += landed * h;
    squares += h * h;
  }
  const double shift = focal * along / squares;
  double sum = 0;
  for (std::size_t j = 0; j < rays.heightsMm.size(); ++j) {
    double& landed = landing.aberrationsMm[j];
    landed -= rays.heightsMm[j] * shift / focal;
    sum += landed * landed;
  }
  landing.figures.focusShiftUm = shift * kUmPerMm;
  landing.figures.rmsSpotUm = std::sqrt(sum / kRays) * kUmPerMm;
  std::vector<double> distances;
  for (const double landed : landing.aberrationsMm) {
    distances.push_back(std::fabs(landed) * kUmPerMm);
  }
  std::sort(distances.begin(), distances.end());
  for (const double radius : encircledRadiiUm(diffractionUm)) {
    const auto inside = std::upper_bound(distances.begin(), distances.end(), radius);
    landing.figures.encircledEnergy.push_back(
        {radius, static_cast<double>(inside - distances.begin()) / kRays});
  }
  return landing;
}

// The grey of the diffraction disc's centre, below the least of a ray's pixel.
constexpr double kDiscGrey = 96;

// The amplitude of a perfect annulus' image against its peak, at v = 2 pi a rho / (lambda f),
// eps the obstruction's share of the diameter:
// (2 J1(v) / v - eps² 2 J1(eps v) / (eps v)) / (1 - eps²).
double airyAmplitude(double v, double eps) {
  const auto disc = [](double x) { return x < 1e-9 ? 1 : 2 * j1(x) / x; };
  return (disc(v) - eps * eps * disc(eps * v)) / (1 - eps * eps);
}

// The rays' points over the diffraction disc of a perfect mirror: the disc of radius p lit as
// the star's picture in focus, the square root of its intensity, so that a spot within it is
// seen to be diffraction-limited.
GreyPicture imageOf(const Landing& landing,
                    const Rays& rays,
                    const MeasuredMirror& mirror,
                    double diffractionMm,
                    double halfWidthMm,
                    int sizePx) {
  const auto size = static_cast<std::size_t>(sizePx);
  std::vector<int> counts(size * size);
  const double perPixel = sizePx / (2 * halfWidthMm);
  for (std::size_t j = 0; j < rays.anglesRad.size(); ++j) {
    const double x = landing.aberrationsMm[j] * std::cos(rays.anglesRad[j]) * perPixel;
    const double y = landing.aberrationsMm[j] * std::sin(rays.anglesRad[j]) * perPixel;
    const auto column = static_cast<int>(std::floor(sizePx / 2.0 + x));
    const auto row = static_cast<int>(std::floor(sizePx / 2.0 - y));
    if (column >= 0 && column < sizePx && row >= 0 && row < sizePx) {
      ++counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(sizePx) +
               static_cast<std::size_t>(column)];
    }
  }
  // A ray lights its pixel; more rays, more light.
  GreyPicture image{sizePx, sizePx, std::vector<std::uint8_t>(counts.size())};
  const double eps = mirror.obstructionMm / mirror.diameterMm;
  // The first zero of J1 at the radius 1.22 lambda f/D.
  const double vPerMm = 1.22 * std::numbers::pi / diffractionMm;
  const double pixelMm = 2 * halfWidthMm / sizePx;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) {
      image.levels[i] = static_cast<std::uint8_t>(std::min(255, 128 + 32 * (counts[i] - 1)));
      continue;
    }
    const auto row = static_cast<int>(i / size);
    const auto column = static_cast<int>(i % size);
    const double rho =
        std::hypot((column + 0.5 - sizePx / 2.0) * pixelMm, (sizePx / 2.0 - row - 0.5) * pixelMm);
    if (rho < diffractionMm) {
      image.levels[i] = static_cast<std::uint8_t>(
          std::lround(kDiscGrey * std::fabs(airyAmplitude(vPerMm * rho, eps))));
    }
  }
  return image;
}

}  // namespace

SpotDiagram spotDiagram(const MeasuredMirror& mirror, const SpotSetting& setting) {
  checkSimulable(mirror);
  checkWavelength(setting.wavelengthNm);
  checkPictureSize(setting.sizePx);
  const double diffractionMm = diffractionRadiusMm(mirror, setting.wavelengthNm);
  SpotDiagram diagram;
  diagram.diffractionRadiusUm = diffractionMm * kUmPerMm;
  const Rays rays = raysOver(mirror);
  const Landing measured = landingOf(mirror, rays, diagram.diffractionRadiusUm);
  const Landing perfect = landingOf(perfectMirror(mirror), rays, diagram.diffractionRadiusUm);
  double widest = 0;
  for (const Landing* landing : {&measured, &perfect}) {
    for (const double landed : landing->aberrationsMm) {
      widest = std::max(widest, std::fabs(landed));
    }
  }
  const double halfWidth = std::max(1.15 * widest, 2.5 * diffractionMm);
  diagram.halfWidthUm = halfWidth * kUmPerMm;
  diagram.measured = measured.figures;
  diagram.perfect = perfect.figures;
  diagram.pictures = {imageOf(measured, rays, mirror, diffractionMm, halfWidth, setting.sizePx),
                      imageOf(perfect, rays, mirror, diffractionMm, halfWidth, setting.sizePx)};
  return diagram;
}

}  // namespace couteau
