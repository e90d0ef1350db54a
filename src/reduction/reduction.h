#pragma once

#include "mirror_record.h"

namespace couteau {

// The zone reduction of the record, ending with the best parabola search. It touches no other
// record: reductions of different records may run at once.
void reduceZones(MirrorTest& test);
// The screens' reduction, of the global record.
void reduceZones();
void searchBestParabola(MirrorTest& test);
// Sorts sortBuffer entries 0 to zoneCount ascending by their keys rounded down to 5 decimals.
void sortByKey(MirrorTest& test);
// The largest absolute deviation of the candidate being tried.
float measureDeviation(MirrorTest& test);

}  // namespace couteau
