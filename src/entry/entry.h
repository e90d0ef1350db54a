#pragma once

#include "mirror_record.h"

namespace couteau {

// Mirror parameters and zones; returns once the user has validated.
void parametersScreen();
// Typed zones: the count and the edge radii.
void zoneEntry();
// The default zones for the record's diameter: its zone count and edge radii.
void defaultZoneSet(MirrorTest& test);
// The screens' default zones, in the global record.
void defaultZoneSet();
// The check of a typed number field: reads inputText, sets fieldError and fieldValue.
void checkNumberField();
// The two knife-edge readings of every zone.
void readingsScreen();

}  // namespace couteau
