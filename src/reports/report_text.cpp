/*
 * Turns test names, dates, tables and lists into the text that reports print. Column widths are
 * settled before a line is laid out: columnWidths takes them from the headings alone, and
 * tableLines widens them to its rows' cells before tableRow writes each line. A test's date and
 * file name pass through printableText here, while cells and list items are written as given.
 */
#include "report_text.h"

#include <algorithm>

#include "cp437.h"
#include "language.h"

namespace couteau {

std::string dateTime(const std::string& iso) {
  // Cuts after the minutes, so "2024-05-01T21:30:45" gives "2024-05-01 21:30"; a shorter text is
  // kept whole.
  std::string shown = printableText(iso.substr(0, 16));
  if (shown.size() > 10 && shown[10] == 'T') {
    shown[10] = ' ';
  }
  return shown;
}

std::string nameOf(const TestHeading& test) {
  return test.file.empty() ? std::to_string(test.number) : printableText(test.file);
}

std::string testNamed(const TestHeading& test) {
  return test.file.empty() ? translated("test {number}", {{"number", std::to_string(test.number)}})
                           : nameOf(test);
}

std::string ofTest(const std::string& test, const std::string& message) {
  // TRANSLATORS: {test} is "test 12" or a file, {message} what is wrong with it.
  return translated("{test}: {message}", {{"test", test}, {"message", message}});
}

std::vector<std::size_t> columnWidths(const std::vector<TableColumn>& columns) {
  std::vector<std::size_t> widths;
  widths.reserve(columns.size());
  for (const TableColumn& column : columns) {
    // With least 6, a heading 5 wide and room 2, the column is 7 wide.
    widths.push_back(std::max(column.least, displayWidth(column.heading) + column.room));
  }
  return widths;
}

std::string tableRow(std::string_view lead,
                     const std::vector<TableColumn>& columns,
                     const std::vector<std::size_t>& widths,
                     const std::vector<std::string>& cells) {
  std::string line(lead);
  // A short row ends early and surplus cells are dropped; widths needs an entry for each column
  // written.
  const std::size_t count = std::min(columns.size(), cells.size());
  for (std::size_t c = 0; c < count; ++c) {
    // The first column's gap is ignored, as lead already stands before it.
    line.append(c == 0 ? 0 : columns[c].gap, ' ');
    if (!columns[c].left) {
      line += rightAligned(cells[c], widths[c]);
    } else {
      // The row's last cell, if left-aligned, is not padded, so no blanks trail.
      line += c + 1 == count ? cells[c] : padded(cells[c], widths[c]);
    }
  }
  return line;
}

std::vector<std::string> tableLines(std::string_view lead,
                                    const std::vector<TableColumn>& columns,
                                    const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths = columnWidths(columns);
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) {
      // All rows are measured before the headings are written, so that every line shares the same
      // widths.
      widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
  }
  std::vector<std::string> lines;
  std::vector<std::string> headings;
  headings.reserve(columns.size());
  for (const TableColumn& column : columns) {
    headings.push_back(column.heading);
  }
  lines.push_back(tableRow(lead, columns, widths, headings));
  for (const std::vector<std::string>& row : rows) {
    lines.push_back(tableRow(lead, columns, widths, row));
  }
  return lines;
}

std::string listed(const std::vector<std::string>& items) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Three items grow as "A", "A, B", then "A, B et C" before translation; no items give an empty
    // text.
    list =
        i == 0 ? items[i]
        : i + 1 < items.size()
            // TRANSLATORS: a list of tests grows by one, {list} the ones before, {item} the next.
            ? translated("{list}, {item}", {{"list", list}, {"item", items[i]}})
            : translated("{list} et {item}", {{"list", list}, {"item", items[i]}});
  }
  return list;
}

}  // namespace couteau
