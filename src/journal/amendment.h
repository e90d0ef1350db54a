#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal_entry.h"

namespace couteau {

// "2:1": zone 2 of series 1, each counted from 1; none for any other text.
std::optional<ReadingPlace> readingPlaceNamed(std::string_view text);
std::string readingPlaceText(const ReadingPlace& place);

// The readings left out of the test once those of `drop` are left out too and those of
// `restore` given back. Throws std::invalid_argument, in one line naming the option and the
// reading, for a reading the test was not read at (out of its zones or series, or not read),
// one dropped twice, one restored that is not left out, or a zone that would keep no reading.
std::vector<ReadingPlace> amendedLeftOut(const JournalTest& test,
                                         std::span<const ReadingPlace> drop,
                                         std::span<const ReadingPlace> restore);

// Appends to the journal the amendment of its test `number` that `drop` and `restore` make,
// dated `date`, as appendToJournal appends; the test's own line stays as it is. Gives what is
// left out of the test then, and the warnings of the journal's reading. Throws JournalError for a
// journal that cannot be read or a test it does not hold, std::invalid_argument as amendedLeftOut,
// and then appends nothing.
struct Amendment {
  std::vector<ReadingPlace> leftOut;
  std::vector<std::string> warnings;
};
Amendment amendJournalTest(const std::filesystem::path& path,
                           int number,
                           std::span<const ReadingPlace> drop,
                           std::span<const ReadingPlace> restore,
                           const std::string& date);

}  // namespace couteau
