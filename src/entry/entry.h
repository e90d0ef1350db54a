#pragma once

namespace couteau {

// Mirror parameters and zones; returns once the user has validated.
void parametersScreen();
// Typed zones: the count and the edge radii.
void zoneEntry();
// The default zones for the diameter.
void defaultZoneSet();
// The check of a typed number field: reads inputText, sets fieldError and fieldValue.
void checkNumberField();
// The two knife-edge readings of every zone.
void readingsScreen();

}  // namespace couteau
