/*
 * Turns texts such as "2:1" into places of readings and back, works out which readings of a
 * journal test are left out after a change, and appends the result to the journal.
 * amendJournalTest finds the test, passes it to amendedLeftOut and appends the list that comes
 * back. amendedLeftOut works on copies and refuses by throwing, so a refused change ends before
 * anything is appended.
 */
#include "amendment.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "journal_file.h"
#include "language.h"

namespace couteau {

namespace {

// A count of digits alone from 1, small enough for an int.
std::optional<int> countOf(std::string_view text) {
  // Nine digits at most: 999999999 still fits a 32-bit int, so the sum below cannot overflow.
  // Leading zeros pass, "007" giving 7, while "0" is refused at the end.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  int value = 0;
  for (const char digit : text) {
    value = value * 10 + (digit - '0');
  }
  return value >= 1 ? std::optional(value) : std::nullopt;
}

bool holds(const std::vector<ReadingPlace>& places, const ReadingPlace& place) {
  return std::find(places.begin(), places.end(), place) != places.end();
}

}  // namespace

std::optional<ReadingPlace> readingPlaceNamed(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == text.npos) {
    return std::nullopt;
  }
  const std::optional<int> zone = countOf(text.substr(0, colon));
  // A second colon stays in this part and countOf refuses it: "2:1:3" would give the series "1:3".
  const std::optional<int> series = countOf(text.substr(colon + 1));
  if (!zone || !series) {
    return std::nullopt;
  }
  return ReadingPlace{*zone, *series};
}

std::string readingPlaceText(const ReadingPlace& place) {
  return std::to_string(place.zone) + ":" + std::to_string(place.series);
}

std::vector<ReadingPlace> amendedLeftOut(const JournalTest& test,
                                         std::span<const ReadingPlace> drop,
                                         std::span<const ReadingPlace> restore) {
  // Measured with nothing left out, so that a NaN below stands for a reading that was not read,
  // and one already left out can still be checked and restored.
  JournalTest asRead = test;
  asRead.leftOut.clear();
  const Measurement measured = measurementOf(asRead);
  // Readings are held by series, then by zone. Without a series there are 0 zones, so checkRead
  // refuses any place before it indexes.
  const auto zones =
      static_cast<int>(measured.readingsMm.empty() ? 0 : measured.readingsMm[0].size());
  const auto series = static_cast<int>(measured.readingsMm.size());
  const std::string number = std::to_string(test.number);
  // Every refusal names the option and the reading it was given.
  const auto refused = [&](const char* option, const ReadingPlace& place, const std::string& why) {
    return std::invalid_argument(translated(
        // TRANSLATORS: {option} is --drop or --restore, {reading} its zone and series ("7:1"),
        // {why} what is wrong with it.
        "{option} {reading}: {why}",
        {{"option", option}, {"reading", readingPlaceText(place)}, {"why", why}}));
  };
  // Throws unless the test has a reading at the place. Only the upper ends are compared, so zone
  // and series must already count from 1, as readingPlaceNamed gives them. Both comparisons come
  // before the indexing that relies on them.
  const auto checkRead = [&](const char* option, const ReadingPlace& place) {
    const std::initializer_list<MessageValue> values{
        {"number", number}, {"zones", std::to_string(zones)}, {"series", std::to_string(series)}};
    if (place.zone > zones) {
      // TRANSLATORS: after "--drop 7:1: ", a zone and a series the test does not have.
      throw refused(option, place, translated("test {number} has zones 1 to {zones}", values));
    }
    if (place.series > series) {
      throw refused(option, place, translated("test {number} has series 1 to {series}", values));
    }
    const auto s = static_cast<std::size_t>(place.series - 1);
    if (std::isnan(measured.readingsMm[s][static_cast<std::size_t>(place.zone - 1)])) {
      throw refused(option, place,
                    translated("that reading of test {number} was not read", values));
    }
  };
  std::vector<ReadingPlace> leftOut = test.leftOut;
  for (const ReadingPlace& place : drop) {
    checkRead("--drop", place);
    if (holds(leftOut, place)) {
      throw refused(
          "--drop", place,
          translated("that reading of test {number} is already left out", {{"number", number}}));
    }
    // Added at once, so that the same place given twice in drop is refused the second time.
    leftOut.push_back(place);
  }
  for (const ReadingPlace& place : restore) {
    checkRead("--restore", place);
    // One left out by this same amendment was never left out, nor is one given back already.
    if (!holds(test.leftOut, place) || !holds(leftOut, place)) {
      throw refused(
          "--restore", place,
          translated("that reading of test {number} is not left out", {{"number", number}}));
    }
    leftOut.erase(std::find(leftOut.begin(), leftOut.end(), place));
  }
  // Checked once the restores are in, so that one reading may take the place of another: with 2:1
  // left out and 2:2 the only other reading of zone 2, dropping 2:2 passes if 2:1 is restored with
  // it. Only zones named in drop need the check, since a restore cannot empty a zone.
  for (const ReadingPlace& place : drop) {
    const auto zone = static_cast<std::size_t>(place.zone - 1);
    bool kept = false;
    for (std::size_t s = 0; s < measured.readingsMm.size() && !kept; ++s) {
      kept = !std::isnan(measured.readingsMm[s][zone]) &&
             !holds(leftOut, {place.zone, static_cast<int>(s + 1)});
    }
    if (!kept) {
      throw refused("--drop", place,
                    translated("every reading of zone {zone} of test {number} would be left out",
                               {{"zone", std::to_string(place.zone)}, {"number", number}}));
    }
  }
  // Sorted so that the list does not depend on the order in which the places were given.
  std::sort(leftOut.begin(), leftOut.end());
  return leftOut;
}

Amendment amendJournalTest(const std::filesystem::path& path,
                           int number,
                           std::span<const ReadingPlace> drop,
                           std::span<const ReadingPlace> restore,
                           const std::string& date) {
  std::optional<JournalTest> test;
  const JournalReader reader(path);
  Amendment made{{}, reader.warnings()};
  reader.forEachTest([&](const JournalTest& read) {
    if (read.number == number) {
      // Copied, as the test is needed after the reading ends. If the number came twice, the later
      // test would be kept.
      test = read;
    }
  });
  if (!test) {
    throw reader.noTest(number);
  }
  // Must come before the append: its exceptions leave the journal as it was.
  made.leftOut = amendedLeftOut(*test, drop, restore);
  // Each amendment says all that is left out, so that one made meanwhile by another run is
  // replaced whole, never mixed with this one.
  appendToJournal(path, [&](int) { return amendmentLine(number, date, made.leftOut); });
  return made;
}

}  // namespace couteau
