#include "report_text.h"

#include <algorithm>

#include "cp437.h"
#include "language.h"

namespace couteau {

std::string dateTime(const std::string& iso) {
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

std::vector<std::string> tableLines(std::string_view lead,
                                    const std::vector<TableColumn>& columns,
                                    const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  widths.reserve(columns.size());
  for (const TableColumn& column : columns) {
    widths.push_back(displayWidth(column.heading) + column.room);
  }
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) {
      widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
  }
  std::vector<std::string> lines;
  std::string heading(lead);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    heading.append(c == 0 ? "" : " ").append(rightAligned(columns[c].heading, widths[c]));
  }
  lines.push_back(std::move(heading));
  for (const std::vector<std::string>& row : rows) {
    std::string line(lead);
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) {
      line.append(c == 0 ? "" : " ").append(rightAligned(row[c], widths[c]));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string listed(const std::vector<std::string>& items) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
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
