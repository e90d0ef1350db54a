#include "journal.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "journal_file.h"
#include "mirror_record.h"
#include "replacement_file.h"

namespace couteau {

std::optional<std::filesystem::path> defaultJournalPath(const char* xdgDataHome, const char* home) {
  std::filesystem::path data;
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
    data = xdgDataHome;
  } else if (home != nullptr && *home != '\0') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data / "couteau" / "journal.jsonl";
}

std::filesystem::path draftPathOf(const std::filesystem::path& journal) {
  std::filesystem::path draft = journal;
  draft.replace_filename(journal.stem().string() + ".draft.json");
  return draft;
}

std::optional<DraftFile> readDraft(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (!std::filesystem::exists(path)) {
      return std::nullopt;
    }
    throw JournalError(path.string() + ": cannot be read");
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  try {
    return DraftFile{parseDraft(text), text};
  } catch (const EntryError& error) {
    throw JournalError(path.string() + ":1: " + error.what());
  }
}

Journal::Journal(std::filesystem::path path, std::function<std::string()> now)
    : path_(std::move(path)), draftPath_(draftPathOf(path_)), now_(std::move(now)) {}

void Journal::mirrorStarted() {
  draft_ = Draft{};
  removeDraft();
}

void Journal::readingsStarted() {
  draft_.mirrorValidated = true;
  draft_.typed.readings.clear();
  saveDraft();
}

void Journal::fieldAccepted(TypedField field, const std::string& text) {
  TypedTexts& typed = draft_.typed;
  switch (field) {
    case TypedField::Diameter:
      typed.diameter = text;
      break;
    case TypedField::Radius:
      typed.radius = text;
      break;
    case TypedField::ZonesAnswer:
      typed.zonesAnswer = text;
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
  try {
    lastTest_ = appendToJournal(
        path_, [&](int number) { return testLine(number, now_(), draft_.typed, mirrorTest); });
  } catch (const std::exception& error) {
    lastTest_.reset();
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
    appendToJournal(path_,
                    [&](int) { return clientRefLine(*lastTest_, now_(), mirrorTest.clientRef); });
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void Journal::resumed(const Draft& draft, std::string text) {
  draft_ = draft;
  draftWritten_ = std::move(text);
}

void Journal::loaded(const JournalTest& test) {
  draft_ = Draft{test.typed, true};
  lastTest_ = test.number;
}

void Journal::saveDraft() {
  std::error_code error;
  if (draftPath_.has_parent_path()) {
    std::filesystem::create_directories(draftPath_.parent_path(), error);
  }
  std::string text = draftText(draft_, now_());
  if (error || !replaceFile(draftPath_, text)) {
    fail(draftPath_.string() + ": the test in progress could not be kept");
    return;
  }
  draftWritten_ = std::move(text);
}

void Journal::removeDraft() {
  if (!draftWritten_) {
    return;
  }
  // Another run may have put its own test in progress there since.
  std::ifstream file(draftPath_, std::ios::binary);
  const std::string there{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  file.close();
  if (there != *draftWritten_) {
    draftWritten_.reset();
    return;
  }
  std::error_code error;
  std::filesystem::remove(draftPath_, error);
  if (error) {
    fail(draftPath_.string() + ": " + error.message());
  }
  draftWritten_.reset();
}

void Journal::fail(const std::string& what) {
  if (failure_.empty()) {
    failure_ = what;
  }
}

}  // namespace couteau
