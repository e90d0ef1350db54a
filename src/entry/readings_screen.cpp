/*
 * Draws the whole form, then reads the first series of readings into md1 and the second into md2,
 * a field per zone. Each accepted number passes through the shared mirrorTest.fieldValue, so it is
 * stored before the next field is read.
 */
#include <string>

#include "entry.h"
#include "frame.h"
#include "language.h"
#include "mirror_record.h"
#include "number_field.h"
#include "runtime.h"

namespace couteau {

namespace {

// From column 27 to the end of the row.
constexpr int kReadingColumn = 27;
constexpr int kReadingBlanks = 54;

void readSeries(int firstRow, ZoneColumn& readings, int zones) {
  for (int i = 1; i <= zones; ++i) {
    readNumberField(firstRow + i - 1, kReadingColumn, kReadingBlanks);
    // No test for a value above 0 here: an empty field reads as 0 and is kept.
    readings[i] = mirrorTest.fieldValue;
    testLog().fieldAccepted(TypedField::Reading, keyboard().lastLine());
  }
}

}  // namespace

void readingsScreen() {
  const int zones = indexOf(mirrorTest.zoneCount);
  testLog().readingsStarted();
  screen().clear();
  screen().locate(2, 20);
  screen().printLine(screenText("-* Valeur des relevés au foucaultage *-"));
  drawFrame(148, 4, 472, 20);
  const std::string zoneLabel = screenText("Zone #:");
  screen().locate(5, 3);
  screen().printLine(screenText("Diamétre 1:"));
  screen().locate(12, 3);
  screen().printLine(screenText("Diamétre 2:"));
  for (int i = 1; i <= zones; ++i) {
    const auto zone = static_cast<float>(i);
    // These rows must match those readSeries reads: zone 6 has 4 + 6 = 5 + 6 - 1 = 10, which
    // leaves row 11 free before the second series.
    screen().locate(4 + i, 17);
    screen().printUsingLine(zoneLabel, {zone});
    screen().locate(11 + i, 17);
    screen().printUsingLine(zoneLabel, {zone});
  }
  readSeries(5, mirrorTest.zoneTable.md1, zones);
  readSeries(12, mirrorTest.zoneTable.md2, zones);
}

}  // namespace couteau
