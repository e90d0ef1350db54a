#pragma once

namespace couteau {

// The zone reduction, ending with the best parabola search.
void reduceZones();
void searchBestParabola();
// Sorts sortBuffer entries 0 to zoneCount ascending by their keys rounded down to 5 decimals.
void sortByKey();
// The largest absolute deviation of the candidate being tried.
float measureDeviation();

}  // namespace couteau
