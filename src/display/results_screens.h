#pragma once

#include <string>
#include <string_view>

namespace couteau {

// A precision as the summary shows it, in code page 437: a ratio above 1 as a fraction of the
// wavelength ("Lambda/110.6"), one up to 1 as a multiple of it by the template; a candidate that
// was not tried (ratio 0) as "-----".
std::string precisionText(float lambdaRatio, std::string_view multipleTemplate);

// The precision of each candidate and of the best one, under the readings.
void summaryScreen();
// The ruled zone table; opens the printing pass with the report when asked, then waits for a
// key.
void tableScreen();
// The half wave profile with the best parabola, and the transverse aberrations.
void graphScreen();

}  // namespace couteau
