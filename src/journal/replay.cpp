/*
 * Turns the accepted texts of a draft into the keys that type them, and feeds those keys to the
 * screens ahead of the real keyboard. replayKeys spells out the list that replayedFields puts in
 * order, and nextKey hands the keys over one by one. Once they run out, the next present opens the
 * way to the display and the log underneath, and nothing closes it again.
 */
#include "replay.h"

#include <algorithm>

#include "number_text.h"

namespace couteau {

// The result points into the draft's own strings, so the draft must outlive it unchanged.
std::vector<ReplayedField> replayedFields(const Draft& draft) {
  const TypedTexts& typed = draft.typed;
  std::vector<ReplayedField> fields = {
      {TypedField::Diameter, &typed.diameter},
      {TypedField::Radius, &typed.radius},
      {TypedField::ZonesAnswer, &typed.zonesAnswer},
  };
  if (draft.mirrorFields < 3) {
    // A count of 2 keeps the diameter and the radius, and leaves out zones and readings alike; a
    // negative count gives an empty list.
    fields.resize(static_cast<std::size_t>(std::max(draft.mirrorFields, 0)));
    return fields;
  }
  if (typed.zoneCount) {
    fields.push_back({TypedField::ZoneCount, &*typed.zoneCount});
    for (const std::string& radius : typed.zoneRadii) {
      fields.push_back({TypedField::ZoneRadius, &radius});
    }
  }
  for (const std::string& reading : typed.readings) {
    fields.push_back({TypedField::Reading, &reading});
  }
  return fields;
}

TypedTexts typedOfMeasurement(const Measurement& test) {
  TypedTexts typed;
  // The screens take digits and a point, never an exponent.
  typed.diameter = shortestFixed(test.diameterMm);
  typed.radius = shortestFixed(test.radiusMm);
  // The zones are typed as they were measured, never the ones the screens propose.
  typed.zonesAnswer.push_back('o');
  typed.zoneCount = std::to_string(test.zoneCount());
  for (int zone = 0; zone < test.zoneCount(); ++zone) {
    typed.zoneRadii.push_back(shortestFixed(test.zoneOuterMm(zone)));
  }
  // The series are laid end to end with no mark between them.
  for (const std::vector<double>& series : test.readingsMm) {
    for (const double reading : series) {
      typed.readings.push_back(shortestFixed(reading));
    }
  }
  return typed;
}

std::vector<Key> replayKeys(const Draft& draft) {
  std::vector<Key> keys;
  const auto type = [&keys](const std::string& text) {
    for (const char c : text) {
      keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    }
    keys.push_back(Key::named(SpecialKey::Enter));
  };
  const std::vector<ReplayedField> fields = replayedFields(draft);
  for (const ReplayedField& field : fields) {
    if (field.field != TypedField::Reading) {
      type(*field.text);
    }
  }
  // This key takes no Enter, and it must fall between parameters and readings, hence the two
  // passes over the fields.
  if (draft.mirrorValidated) {
    keys.push_back(Key::character('o'));
  }
  for (const ReplayedField& field : fields) {
    if (field.field == TypedField::Reading) {
      type(*field.text);
    }
  }
  return keys;
}

void Replay::present(WaitKind kind) {
  if (next_ < keys_.size()) {
    return;
  }
  // Set here rather than when the last key is taken, so what is logged in answer to that key,
  // before the next display, is still held back.
  keyboardTookOver_ = true;
  frontEnd_.present(kind);
}

Key Replay::nextKey() {
  if (next_ < keys_.size()) {
    return keys_[next_++];
  }
  return frontEnd_.nextKey();
}

void Replay::mirrorStarted() {
  if (keyboardTookOver_) {
    log_.mirrorStarted();
  }
}

void Replay::readingsStarted() {
  if (keyboardTookOver_) {
    log_.readingsStarted();
  }
}

void Replay::fieldAccepted(TypedField field, const std::string& text) {
  if (keyboardTookOver_) {
    log_.fieldAccepted(field, text);
  }
}

void Replay::reduced() {
  if (keyboardTookOver_ || of_ == ReplayOf::Draft) {
    log_.reduced();
  }
}

void Replay::clientRefTyped() {
  if (keyboardTookOver_) {
    log_.clientRefTyped();
  }
}

}  // namespace couteau
