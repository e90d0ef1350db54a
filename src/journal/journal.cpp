/*
 * Keeps the test in progress in a draft file and moves it to the journal once it is reduced.
 * Accepted fields gather in draft_ and go out through saveDraft; reduced appends the test, then
 * removes the draft. draftWritten_ ties these steps together: it is the text this run last knew to
 * be in the draft file, and removeDraft deletes the file only if it still holds that text.
 * lastTest_ and loadedDate_ give a later client reference its test and date.
 */
#include "journal.h"

#include <array>
#include <cstdio>
#include <random>
#include <system_error>

#include "journal_file.h"
#include "language.h"
#include "mirror_record.h"
#include "replacement_file.h"
#include "system_errors.h"

namespace couteau {

namespace {

// A draft's identity: 128 random bits, which no other draft shares.
std::string newDraftId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::array<char, 9> word{};
    // Padded to eight digits, 0x1f giving "0000001f", so an identity has 32 characters; the ninth
    // char is for the terminating null.
    std::snprintf(word.data(), word.size(), "%08x", static_cast<unsigned>(device()));
    id += word.data();
  }
  return id;
}

}  // namespace

std::optional<std::filesystem::path> defaultJournalPath(const char* xdgDataHome, const char* home) {
  std::filesystem::path data;
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
    data = xdgDataHome;
  } else if (home != nullptr && std::filesystem::path(home).is_absolute()) {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data / "couteau" / "journal.jsonl";
}

std::filesystem::path draftPathOf(const std::filesystem::path& journal) {
  std::filesystem::path draft = journal;
  // Only the last extension goes: "a.b.jsonl" gives "a.b.draft.json".
  draft.replace_filename(journal.stem().string() + ".draft.json");
  return draft;
}

std::vector<KeptFile> journalFilesKept(const std::optional<std::filesystem::path>& named,
                                       const char* xdgDataHome,
                                       const char* home) {
  std::vector<std::filesystem::path> journals;
  if (named) {
    journals.push_back(*named);
  }
  if (const std::optional<std::filesystem::path> user = defaultJournalPath(xdgDataHome, home)) {
    journals.push_back(*user);
  }
  std::vector<KeptFile> kept;
  for (const std::filesystem::path& journal : journals) {
    // TRANSLATORS: what is wrong with an output file, after its name.
    kept.push_back({journal, translated("it is the journal")});
    kept.push_back({draftPathOf(journal), translated("it is the journal's draft")});
  }
  return kept;
}

std::optional<DraftFile> readDraft(const std::filesystem::path& path) {
  std::optional<std::string> text = readRegularFile(path, kLargestDraft);
  if (!text) {
    return std::nullopt;
  }
  try {
    // The braces evaluate from left to right, so the text is parsed before it is moved away.
    return DraftFile{parseDraft(*text), std::move(*text)};
  } catch (const EntryError& error) {
    throw JournalError(path.string() + ":1: " + error.what());
  }
}

Journal::Journal(std::filesystem::path path, std::function<std::string()> now)
    : path_(std::move(path)), draftPath_(draftPathOf(path_)), now_(std::move(now)) {}

void Journal::mirrorStarted() {
  // The new draft has no identity yet; the next saveDraft gives it one.
  draft_ = Draft{};
  removeDraft();
}

void Journal::readingsStarted() {
  draft_.mirrorValidated = true;
  // The mirror's texts stay, so that another set of readings can follow without typing them again.
  draft_.typed.readings.clear();
  saveDraft();
}

void Journal::fieldAccepted(TypedField field, const std::string& text) {
  TypedTexts& typed = draft_.typed;
  switch (field) {
    case TypedField::Diameter:
      typed.diameter = text;
      // Set rather than counted up, so that a field accepted again puts the count back: a second
      // diameter makes it 1.
      draft_.mirrorFields = 1;
      break;
    case TypedField::Radius:
      typed.radius = text;
      draft_.mirrorFields = 2;
      break;
    case TypedField::ZonesAnswer:
      typed.zonesAnswer = text;
      draft_.mirrorFields = 3;
      break;
    case TypedField::ZoneCount:
      typed.zoneCount = text;
      break;
    case TypedField::ZoneRadius:
      typed.zoneRadii.push_back(text);
      break;
    case TypedField::Reading:
      typed.readings.push_back(text);
      break;
  }
  saveDraft();
}

void Journal::reduced() {
  // A test reduced now is no longer the loaded one, so entryDate goes back to the clock.
  loadedDate_.reset();
  const std::string draftId = std::move(draft_.id);
  // New readings of the same mirror are another test, with a draft of its own.
  draft_.id.clear();
  try {
    lastTest_ = appendToJournal(path_, [&](int number) {
      return testLine(number, now_(), draft_.typed, mirrorTest, draftId);
    });
  } catch (const std::exception& error) {
    // Otherwise a client reference typed next would be appended for the test before this one. The
    // return below skips removeDraft, so a draft already written stays on the disk.
    lastTest_.reset();
    ++testsNotJournaled_;
    appendFailure_ = error.what();
    fail(error.what());
    return;
  }
  removeDraft();
}

void Journal::clientRefTyped() {
  if (!lastTest_) {
    return;
  }
  try {
    appendToJournal(
        path_, [&](int) { return clientRefLine(*lastTest_, entryDate(), mirrorTest.clientRef); });
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void Journal::resumed(const Draft& draft, std::string text) {
  draft_ = draft;
  // Taken as this run's own text, so that removeDraft will recognise the file.
  draftWritten_ = std::move(text);
}

void Journal::loaded(const JournalTest& test) {
  draft_ = Draft{test.typed, true};
  lastTest_ = test.number;
  loadedDate_ = test.date;
}

void Journal::draftJournaled(std::string text, const JournalTest& test) {
  // Set first, since removeDraft does nothing without a text to compare.
  draftWritten_ = std::move(text);
  removeDraft();
  loaded(test);
}

void Journal::saveDraft() {
  // Drawn at the first save and kept for the later ones, so that the draft has one identity until
  // it is reduced.
  if (draft_.id.empty()) {
    draft_.id = newDraftId();
  }
  std::string text = draftText(draft_, now_());
  try {
    // A bare file name has no parent, and there is then no directory to create.
    if (draftPath_.has_parent_path()) {
      std::filesystem::create_directories(draftPath_.parent_path());
    }
    // Synced before it takes the place of the last one, so that a machine that loses its
    // power leaves one of them whole.
    ReplacementFile file(draftPath_);
    file.write(text);
    file.sync();
    file.commit();
  } catch (const std::exception&) {
    fail(translated("{file}: the test in progress could not be kept",
                    {{"file", draftPath_.string()}}));
    return;
  }
  // Reached only after the commit. When a save fails, the text of the last good one stays here, to
  // be compared with the file.
  draftWritten_ = std::move(text);
}

void Journal::removeDraft() {
  if (!draftWritten_) {
    return;
  }
  // Another run may have put its own test in progress there since.
  std::optional<std::string> there;
  try {
    there = readRegularFile(draftPath_, kLargestDraft);
  } catch (const JournalError&) {
  }
  // A file that is missing or could not be read leaves no text, which also differs, so nothing is
  // deleted in those cases.
  if (there != draftWritten_) {
    draftWritten_.reset();
    return;
  }
  std::error_code error;
  std::filesystem::remove(draftPath_, error);
  if (error) {
    fail(draftPath_.string() + ": " + systemErrorText(error.value()));
  }
  draftWritten_.reset();
}

void Journal::fail(const std::string& what) {
  // The first failure is kept, while appendFailure_ is overwritten and so tells the last.
  if (failure_.empty()) {
    failure_ = what;
  }
}

}  // namespace couteau
