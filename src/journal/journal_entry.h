#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "measurement.h"
#include "mirror_record.h"

namespace couteau {

// The texts typed for one test, in code page 437, each as its field accepted it.
struct TypedTexts {
  std::string diameter;
  std::string radius;
  std::string zonesAnswer;
  std::optional<std::string> zoneCount;  // typed zones only
  std::vector<std::string> zoneRadii;
  std::vector<std::string> readings;  // the first series, then the second
  bool operator==(const TypedTexts&) const = default;
};

// A reading of a test: its zone and its series, each counted from 1 as the reports show them.
struct ReadingPlace {
  int zone = 0;
  int series = 0;
  auto operator<=>(const ReadingPlace&) const = default;
};

// A test of the journal: reduced at the screens, or added from a test file.
struct JournalTest {
  int number = 0;        // stays the test's number whatever is appended after it
  std::size_t line = 0;  // its line in the journal, from 1
  // ISO 8601: the local date and time with the offset of a test of the screens; a test file's
  // own date, or when it was added.
  std::string date;
  std::string version;  // of the program that reduced or added it
  TypedTexts typed;
  MirrorTest record;      // as the reduction left it, the client reference empty
  std::string clientRef;  // the last one typed for the test, code page 437; empty when none
  std::string draftId;    // the identity of the draft it was typed in; empty when none
  // A test added from a test file: the test as it was measured, which has no typed texts, no
  // record and no draft; none for a test of the screens.
  std::optional<Measurement> measured;
  // The readings its last amendment leaves out of every figure, in order; its line keeps them.
  std::vector<ReadingPlace> leftOut{};
};

// The journal's format version, which every line carries.
inline constexpr int kJournalFormat = 1;

// Test numbers run from 1 to this, which every reader takes and past which none is written.
inline constexpr int kLargestTestNumber = 1'000'000'000;

// One line of the journal (without its line end) for a test just reduced, with the identity of
// the draft it was typed in when there is one.
std::string testLine(int number,
                     const std::string& date,
                     const TypedTexts& typed,
                     const MirrorTest& record,
                     const std::string& draftId = "");
// One line for a test added from a test file, dated (the file's date, or when it was added).
std::string measuredLine(int number, const std::string& date, const Measurement& test);
// A test as its line holds it, with the client reference typed for it when there is one.
nlohmann::ordered_json testJson(const JournalTest& test);
// The reference of a test, UTF-8: the last client reference typed for it at the screens, else
// a test file's own.
std::string referenceOf(const JournalTest& test);
// The test as it was measured, with its date and its reference: a test file's own, a test of
// the screens as measurementOfScreens gives it; the readings left out are not read (NaN).
Measurement measurementOf(const JournalTest& test);
// One line for a client reference typed later for test `number`.
std::string clientRefLine(int number, const std::string& date, const std::string& clientRef);
// One line amending test `number`: the readings left out of it from then on, none to give every
// reading back. The last amendment of a test says all that is left out of it.
std::string amendmentLine(int number,
                          const std::string& date,
                          const std::vector<ReadingPlace>& leftOut);

// A line that is no journal entry; the message says what is wrong, without the place.
struct EntryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A line cut short: what was written of an entry when a crash or a full disk stopped it.
struct TornEntry : EntryError {
  using EntryError::EntryError;
};
// An entry of another format than this version writes: a later version's journal.
struct UnknownFormat : EntryError {
  using EntryError::EntryError;
};

// One line read back: a test, (kind ClientRef) the client reference of test.number, or (kind
// Amendment) the readings left out of it.
struct JournalLine {
  enum class Kind { Test, ClientRef, Amendment };
  Kind kind = Kind::Test;
  JournalTest test;
};
// Throws TornEntry or EntryError.
JournalLine parseJournalLine(std::string_view line);
// The number of the test a line holds, or none for any other line, cut short or not.
std::optional<int> testNumberOf(std::string_view line);
// Whether the line is a journal's: an entry of its format, of a kind above, whether
// or not the rest of it reads, or one cut short, however early. A file whose first line is none
// is no journal. Throws UnknownFormat for an entry of a later version's journal.
bool journalEntryLine(std::string_view line);

// The test being typed, as the draft keeps it.
struct Draft {
  TypedTexts typed;
  bool mirrorValidated = false;  // the readings screen was reached
  // Of the diameter, the radius and the zones answer, how many were accepted, in that order:
  // the texts of the others are empty and not typed again.
  int mirrorFields = 3;
  // Its own identity, which the test's journal entry carries once appended; empty when none.
  std::string id{};
  bool operator==(const Draft&) const = default;
};
std::string draftText(const Draft& draft, const std::string& date);
Draft parseDraft(std::string_view contents);  // throws EntryError

}  // namespace couteau
