#include "replay_check.h"

#include <vector>

#include "cp437.h"
#include "display.h"
#include "headless.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "replay.h"
#include "runtime.h"

namespace couteau {

namespace {

// Follows the fields the replay fills against the texts of the draft, and stops the run at
// the first that differs.
class ReplayCheck : public TestLog {
 public:
  explicit ReplayCheck(const Draft& draft) : fields_(replayedFields(draft)) {}

  void mirrorStarted() override {}
  void readingsStarted() override {}
  void fieldAccepted(TypedField field, const std::string& text) override {
    if (next_ < fields_.size() && fields_[next_].field == field && *fields_[next_].text == text) {
      ++next_;
      return;
    }
    problem_ = next_ < fields_.size() ? notAccepted(next_) : "more texts than the screens ask";
    throw OutsideStop{};
  }
  void reduced() override {
    reduced_ = true;
    if (next_ < fields_.size()) {
      problem_ = "more readings than the zones ask (" + std::to_string(fields_.size() - next_) +
                 " too many)";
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
      return "fewer readings than the zones ask";
    }
    return "";
  }

 private:
  std::string notAccepted(std::size_t index) const {
    static const char* const kNames[] = {"the diameter",     "the radius of curvature",
                                         "the zones answer", "the number of zones",
                                         "a zone radius",    "a reading"};
    const ReplayedField& field = fields_[index];
    return std::string(kNames[static_cast<int>(field.field)]) + " " + shownText(utf8(*field.text)) +
           " is no longer accepted as it was typed";
  }

  std::vector<ReplayedField> fields_;
  std::size_t next_ = 0;
  bool reduced_ = false;
  std::string problem_;
};

}  // namespace

std::string replayProblem(const Draft& draft, bool wholeTest) {
  ReplayCheck check(draft);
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
