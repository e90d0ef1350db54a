#include "replay_check.h"

#include <cstdlib>
#include <vector>

#include "cp437.h"
#include "display.h"
#include "headless.h"
#include "language.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "number_text.h"
#include "printer_sinks.h"
#include "replay.h"
#include "runtime.h"

namespace couteau {

namespace {

// Follows the fields the replay fills against the texts of the draft, and stops the run at
// the first that differs.
class ReplayCheck : public TestLog {
 public:
  ReplayCheck(const Draft& draft, bool fromTestFile)
      : fields_(replayedFields(draft)), fromTestFile_(fromTestFile) {}

  void mirrorStarted() override {}
  void readingsStarted() override {}
  void fieldAccepted(TypedField field, const std::string& text) override {
    if (next_ < fields_.size() && fields_[next_].field == field && *fields_[next_].text == text) {
      ++next_;
      return;
    }
    problem_ =
        next_ < fields_.size() ? notAccepted(next_) : translated("more texts than the screens ask");
    throw OutsideStop{};
  }
  void reduced() override {
    reduced_ = true;
    if (next_ < fields_.size()) {
      problem_ = translated("more readings than the zones ask ({count} too many)",
                            {{"count", std::to_string(fields_.size() - next_)}});
      throw OutsideStop{};
    }
  }
  void clientRefTyped() override {}

  // After the run: the problem found, or the texts that were not all used.
  std::string problem(bool wholeTest) const {
    if (!problem_.empty()) {
      return problem_;
    }
    if (next_ < fields_.size()) {
      return notAccepted(next_);
    }
    if (wholeTest && !reduced_) {
      return translated("fewer readings than the zones ask");
    }
    return "";
  }

 private:
  std::string notAccepted(std::size_t index) const {
    const ReplayedField& field = fields_[index];
    if (fromTestFile_) {
      return notFitting(field);
    }
    const std::string typed = shownText(utf8(*field.text));
    switch (field.field) {
      case TypedField::Diameter:
        // TRANSLATORS: {text} is what was typed in the field, which the screens now refuse.
        return translated("the diameter {text} is no longer accepted as it was typed",
                          {{"text", typed}});
      case TypedField::Radius:
        return translated("the radius of curvature {text} is no longer accepted as it was typed",
                          {{"text", typed}});
      case TypedField::ZonesAnswer:
        return translated("the zones answer {text} is no longer accepted as it was typed",
                          {{"text", typed}});
      case TypedField::ZoneCount:
        return translated("the number of zones {text} is no longer accepted as it was typed",
                          {{"text", typed}});
      case TypedField::ZoneRadius:
        return translated("a zone radius {text} is no longer accepted as it was typed",
                          {{"text", typed}});
      case TypedField::Reading:
        break;
    }
    return translated("a reading {text} is no longer accepted as it was typed", {{"text", typed}});
  }

  // Of a number written for the screens from a test file, in digits and a point however large:
  // shown as the shortest number that reads back to it.
  static std::string notFitting(const ReplayedField& field) {
    const std::string number = shortest(std::strtod(field.text->c_str(), nullptr));
    switch (field.field) {
      case TypedField::Diameter:
        // TRANSLATORS: why a test added from a test file cannot be shown at the screens, told of
        // the test ("its"): {number} is the value their field refuses.
        return translated("its diameter {number} does not fit the screens' field",
                          {{"number", number}});
      case TypedField::Radius:
        return translated("its radius of curvature {number} does not fit the screens' field",
                          {{"number", number}});
      case TypedField::ZonesAnswer:
      case TypedField::ZoneCount:
        return translated("its zones do not fit the screens' fields");
      case TypedField::ZoneRadius:
        return translated("its zone edge {number} does not fit the screens' field",
                          {{"number", number}});
      case TypedField::Reading:
        break;
    }
    return translated("its reading {number} does not fit the screens' field", {{"number", number}});
  }

  std::vector<ReplayedField> fields_;
  bool fromTestFile_;
  std::size_t next_ = 0;
  bool reduced_ = false;
  std::string problem_;
};

}  // namespace

std::string replayProblem(const Draft& draft, bool wholeTest, bool fromTestFile) {
  ReplayCheck check(draft, fromTestFile);
  Display display;
  ScriptedKeys keys(replayKeys(draft), {});
  MemorySink printer;
  FixedDate date("01-01-2000");
  mirrorTest = MirrorTest{};
  runSession(display, Devices{keys, printer, date, &check}, mainCycle);
  mirrorTest = MirrorTest{};
  return check.problem(wholeTest);
}

}  // namespace couteau
