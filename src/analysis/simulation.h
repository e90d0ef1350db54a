#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis.h"
#include "grey_picture.h"

namespace couteau {

// A mirror as its test measured it, whatever the kind of test: what every picture of the
// tester and of the star is worked out from.
struct MeasuredMirror {
  double diameterMm = 0;
  double radiusMm = 0;       // paraxial radius of curvature
  double obstructionMm = 0;  // diameter of the central obstruction, 0 for none
  Source source = Source::Fixed;
  double targetConic = -1;          // the conic constant aimed at
  std::vector<double> zoneRadiiMm;  // where each zone was read, from the centre outwards
  // The wavefront at the tester against the target at best focus, nm, from the centre
  // outwards: twice the surface's departure from the target conic, positive where the surface
  // stands nearer the centre of curvature. Past the last piece its polynomial goes on; no
  // piece at all is the perfect target.
  Profile wavefront;
};

// A test as analysed, of the journal or of a test file: its wavefront against the target at
// the best focus over the whole disc, its source, target conic and obstruction.
MeasuredMirror measuredMirror(const Analysis& analysis);

// The same mirror without error: the target conic itself.
MeasuredMirror perfectMirror(const MeasuredMirror& mirror);

// Throws AnalysisError for a mirror that cannot be traced: no diameter or radius, an
// obstruction as wide as the mirror, a conic that does not reach the edge, zones off the mirror.
void checkSimulable(const MeasuredMirror& mirror);

// Where the knife (or the grating) stands on the axis for the null of the zone read at
// radiusMm, in mm from the paraxial centre of curvature, positive away from the mirror: the
// reflected ray's crossing of the axis for a source fixed there, where the normal meets the
// axis for a source that moves with the knife.
double zoneNullMm(const MeasuredMirror& mirror, double radiusMm);

// The mirror's disc fills each tester picture, as seen from behind the knife or the grating:
// x to the right, y up.
struct PicturePair {
  GreyPicture measured;
  GreyPicture perfect;
};

enum class KnifeSide { Left, Right };

struct FoucaultSetting {
  std::optional<double> knifeMm =
      std::nullopt;  // from the paraxial centre of curvature; else at a zone's null
  int zone = 0;      // 1 to N, whose null the knife stands at; 0 the middle zone
  KnifeSide side = KnifeSide::Left;
  double slitUm = 10;  // width of the slit source
  int sizePx = 512;
};

struct FoucaultShadows {
  int zone = 0;  // whose null the knife stands at; 0 when the knife's place was given
  double measuredKnifeMm = 0;
  double perfectKnifeMm = 0;
  PicturePair pictures;
};

// The knife-edge shadows, geometric: a point of the mirror is as bright as the part of the
// slit's image that its reflected ray carries past the knife, the knife vertical and on the
// axis, the source on the axis.
FoucaultShadows foucaultShadows(const MeasuredMirror& mirror, const FoucaultSetting& setting);

struct RonchiSetting {
  double linesPerMm = 0;  // line pairs of the grating
  double offsetMm = 0;    // from the paraxial centre of curvature, negative towards the mirror
  int sizePx = 512;
};

// The Ronchigram, geometric, the grating's lines vertical, a bright band on the axis: a point
// of the mirror is bright where its reflected ray passes between two lines.
PicturePair ronchiBands(const MeasuredMirror& mirror, const RonchiSetting& setting);

struct EncircledEnergy {
  double radiusUm;
  double fraction;
};

// The radii at which the energy is counted, the same for the star and the spot: quarters of
// the diffraction radius up to four of them.
std::vector<double> encircledRadiiUm(double diffractionRadiusUm);

struct StarSetting {
  double wavelengthNm = 560;
  std::vector<double> defocusWaves{-4, 0, 4};  // negative inside focus, one view each
  int sizePx = 512;
};

struct StarFigures {
  double strehl = 0;
  std::optional<double> firstDarkRingUm;  // the first minimum of the focused image, within 4 p
  std::vector<EncircledEnergy> encircledEnergy;
};

// The brightest intensity of each mirror's image, against the perfect paraboloid's peak in
// focus.
struct PeakPair {
  double measured = 0;
  double perfect = 0;
};

struct StarView {
  double defocusWaves = 0;
  double halfWidthUm = 0;  // from the picture's centre to its side
  PeakPair peaks;
  PicturePair pictures;
};

// The star's image by a mirror, at best focus and out of it, from the Hankel transform of the
// round pupil. A star is imaged by a paraboloid: the wavefront is taken against K = -1
// whatever the target. The images in focus are the square root of the intensity against the
// perfect paraboloid's peak, so that the rings show, faded to black in a circle before the
// picture's side; out of focus each image is the intensity against its own brightest, so that
// a dim one shows beside a bright one.
struct StarTest {
  double diffractionRadiusUm = 0;  // 1.22 lambda f/D
  StarFigures measured;
  StarFigures perfect;
  std::vector<StarView> views;
};

StarTest starTest(const MeasuredMirror& mirror, const StarSetting& setting);

struct SpotSetting {
  double wavelengthNm = 560;
  int sizePx = 512;
};

struct SpotFigures {
  double rmsSpotUm = 0;
  double focusShiftUm = 0;  // of the best focus from the paraxial focus, positive outwards
  std::vector<EncircledEnergy> encircledEnergy;
};

// The geometric spot diagram at the focus of least RMS spot, rays traced from the transverse
// aberrations of the wavefront against K = -1, as the star; the images count the rays of each
// pixel, over the dimmer diffraction disc of a perfect mirror, of radius 1.22 lambda f/D.
struct SpotDiagram {
  double diffractionRadiusUm = 0;
  double halfWidthUm = 0;
  SpotFigures measured;
  SpotFigures perfect;
  PicturePair pictures;
};

SpotDiagram spotDiagram(const MeasuredMirror& mirror, const SpotSetting& setting);

}  // namespace couteau
