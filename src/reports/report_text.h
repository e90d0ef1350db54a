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
  std::size_t room = 0;   // how much wider than its heading the column is, at least
  std::size_t least = 0;  // the columns it takes at least, however short its heading
  bool left = false;      // its heading and cells left-aligned in it, else right-aligned
  std::size_t gap = 1;    // the spaces between it and the column before it
};

// Each column's width from its heading alone: as wide as its heading and its room, and its
// least.
std::vector<std::size_t> columnWidths(const std::vector<TableColumn>& columns);

// One line of a table: `lead`, then each cell in its column's width, after the column's gap,
// aligned as the column says; a longer cell pushes what follows, and a left-aligned cell that
// ends the line is not padded. The line ends at the last cell given.
std::string tableRow(std::string_view lead,
                     const std::vector<TableColumn>& columns,
                     const std::vector<std::size_t>& widths,
                     const std::vector<std::string>& cells);

// The heading line, then one line per row: each column as its widths are, or as its widest
// cell. What lines up in one language lines up in every one.
std::vector<std::string> tableLines(std::string_view lead,
                                    const std::vector<TableColumn>& columns,
                                    const std::vector<std::vector<std::string>>& rows);

// The items in one phrase, as the texts' language lists them: "12, 13 et 14".
std::string listed(const std::vector<std::string>& items);

}  // namespace couteau
