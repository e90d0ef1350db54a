#pragma once

#include <string>
#include <vector>

#include "measurement.h"
#include "paper_size.h"
#include "sheet_drawing.h"

namespace couteau {

// The wavelength of the tolerance, the screens' own.
inline constexpr double kSheetWavelengthNm = 560;

// A zone as the tester's sheet lists it, every length in the mirror's unit.
struct SheetZone {
  double radius;     // where the zone is read
  double expected;   // the target's reading there less its reading at the first zone
  double tolerance;  // the band's half width about the expected reading
};

// The decimals of the expected readings and their bands, in the sheet's unit: three, or as many
// as keep the rounding of the narrowest band within 5 % of its half width (±0.0013 in, not
// ±0.001, for a band of ±0.00125 in).
int readingDecimals(const std::vector<SheetZone>& zones);

// The millimetres in one of the mirror's units of length: 25.4 for an inch.
double unitMm(const Measurement& mirror);

// The zones of a mirror described as a test file describes it (its lengths in mm, its unit
// the sheet's), for its source and target.
std::vector<SheetZone> sheetZones(const Measurement& mirror);

// One page to take to the tester: the mirror, each zone's radius, expected reading and
// tolerance, `series` blank cells per zone, and room for the date, the reference and notes.
// Throws std::invalid_argument for a mirror that is no test's, or zones or series that do not
// fit on one page of the paper.
TesterSheet testerSheet(const Measurement& mirror, int series, const PaperSize& paper);

// The zones' figures as the command prints them.
std::string sheetText(const Measurement& mirror, int series, const PaperSize& paper);

}  // namespace couteau
