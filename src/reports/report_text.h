#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"
#include "text_columns.h"

namespace couteau {

// A test as the report names it: a journal's test by its number, a test file by its path.
struct TestHeading {
  int number = 0;        // of the journal's test; 0 for a test file
  std::string file;      // of the test file; empty for a journal's test
  std::string dateTime;  // ISO 8601; empty when the test file tells none
};

// An ISO 8601 date-time as the reports show it: "2026-12-01 20:30"; printable, whatever it holds.
std::string dateTime(const std::string& iso);
// How the reports name a test: its number, or its file, which may hold anything, printable.
std::string nameOf(const TestHeading& test);
// How a message names a test: "test 12", or its file.
std::string testNamed(const TestHeading& test);
// A message about a test, its name first.
std::string ofTest(const std::string& test, const std::string& message);

// A column of a report's table, its heading in the texts' language.
struct TableColumn {
  std::string heading;
  std::size_t room = 0;  // how much wider than its heading the column is, at least
};

// The heading line, then one line per row: each column as wide as its heading and its room, or
// as its widest cell, the headings and cells right-aligned in it; the first column after
// `lead`, each other after a space. What lines up in one language lines up in every one.
std::vector<std::string> tableLines(std::string_view lead,
                                    const std::vector<TableColumn>& columns,
                                    const std::vector<std::vector<std::string>>& rows);

// The items in one phrase, as the texts' language lists them: "12, 13 et 14".
std::string listed(const std::vector<std::string>& items);

}  // namespace couteau
