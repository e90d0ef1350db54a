#pragma once

namespace couteau {

// The precision of each candidate and of the best one, under the readings.
void summaryScreen();
// The ruled zone table; opens the printing pass with the report when asked, then waits for a
// key.
void tableScreen();
// The half wave profile with the best parabola, and the transverse aberrations.
void graphScreen();

}  // namespace couteau
