#pragma once

#include <cstddef>
#include <vector>

#include "journal_entry.h"
#include "keyboard.h"
#include "typing_log.h"

namespace couteau {

// The fields a draft's texts fill, in the order the entry screens ask them: those accepted.
struct ReplayedField {
  TypedField field;
  const std::string* text;
};
std::vector<ReplayedField> replayedFields(const Draft& draft);

// The texts that type a measured test at the screens, for one that screensMisfit lets through:
// its diameter and radius, "o" and its zones (their count, then each outer edge), and its two
// series, each number in digits and a point, the shortest that reads back to it.
TypedTexts typedOfMeasurement(const Measurement& test);

// The keys that type the texts again: the parameters accepted, the validation when the mirror
// was validated, then the readings, each text followed by Enter.
std::vector<Key> replayKeys(const Draft& draft);

// What is replayed: a draft, whose test has not been appended yet, or a test of the journal.
enum class ReplayOf { Draft, JournalTest };

// A front end that gives replayed keys before those of the front end under it and shows nothing
// while they last: the screens run through the replay as if typed, and the first display shown
// is the one at which the keyboard takes over. As a test log it tells the log under it only of
// what follows the replay, which the log already holds; but the reduction of a whole draft is
// told, as that test is not in the journal yet.
class Replay : public FrontEnd, public TestLog {
 public:
  Replay(FrontEnd& frontEnd, std::vector<Key> keys, TestLog& log, ReplayOf of)
      : frontEnd_(frontEnd), keys_(std::move(keys)), log_(log), of_(of) {}

  void present(WaitKind kind) override;
  Key nextKey() override;

  void mirrorStarted() override;
  void readingsStarted() override;
  void fieldAccepted(TypedField field, const std::string& text) override;
  void reduced() override;
  void clientRefTyped() override;

 private:
  FrontEnd& frontEnd_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  bool keyboardTookOver_ = false;
  TestLog& log_;
  ReplayOf of_;
};

}  // namespace couteau
