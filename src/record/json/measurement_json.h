#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

#include "measurement.h"

namespace couteau {

// A measured test as one JSON object, as the journal keeps it: every length in mm as the
// shortest decimal that reads back to it, a reading not taken as null.
//   {"diameterMm":200,"radiusMm":2000,"units":"mm","source":"fixed","gauge":"outward",
//    "target":-1,"obstructionMm":0,"date":"2026-12-01T20:30:00","reference":"","note":"",
//    "zoneForm":"edges","zonesMm":[0,36,66,83,100],"readingsMm":[[10.15,11.3,null,14.19]]}
nlohmann::json measurementJson(const Measurement& test);

// A JSON value that is not a measured test as measurementJson writes it, or one that cannot
// be analysed; the message names the member ("readingsMm: series 2 has 3 readings...").
struct MeasurementJsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The test measurementJson wrote, every number as it was.
Measurement measurementFromJson(const nlohmann::json& object);

}  // namespace couteau
