/*
 * Checks the printed report both as the raw bytes sent to the printer and as the lines they leave
 * on paper once backspaces and carriage returns have moved the print position. The fixture fills
 * the global mirrorTest record, printReport prints from it, and endPrintingPass waits for a key
 * and sends the closing lines. Further tests compare the whole program's report with a direct one
 * and read back the PDF from makePdfSink, where one pass makes one page.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless_run.h"
#include "report.h"
#include "temp_folder.h"

namespace couteau {
namespace {

const std::string kBar = "\xB3";
const std::string kDateLine = "Date....:  12-31-2026";

// The worked example as the reduction leaves it, with the texts the table screen builds.
MirrorTest workedExample() {
  // Zones sit at indices 1 to 4. The columns follow from one another, so a changed input needs the
  // later ones changed too. For zone 1, hm is (0 + 36) / 2 = 18, hm2R is 18 * 18 / 2000 = 0.162,
  // hm4f is 18 / 4000 = 0.0045, mv is 10.16 - 10.00086 = 0.1591, and deltaC is mv - hm2R.
  MirrorTest t;
  t.diameter = 200;
  t.radius = 2000;
  t.zoneCount = 4;
  t.focal = 1000;
  t.focalRatio = 5;
  t.airyRadius = 3.416f;
  t.vOffset = 10.00086f;
  ZoneTable& z = t.zoneTable;
  z.hx = {0, 36, 66, 83, 100};
  z.hm = {0, 18, 51, 74.5f, 91.5f};
  z.hm2R = {0, 0.162f, 1.3005f, 2.775125f, 4.186125f};
  z.hm4f = {0, 0.0045f, 0.01275f, 0.018625f, 0.022875f};
  z.md1 = {0, 10.15f, 11.30f, 12.75f, 14.19f};
  z.md2 = {0, 10.17f, 11.32f, 12.77f, 14.21f};
  z.md1d2 = {0, 10.16f, 11.31f, 12.76f, 14.2f};
  z.mv = {0, 0.1591f, 1.309f, 2.759f, 4.199f};
  z.deltaC = {0, -0.002860f, 0.008639f, -0.01599f, 0.01301f};
  // For zone 1, lbf is deltaC * hm4f * 1000 = -0.01287, lbfp divides that by airyRadius, -0.01287
  // / 3.416 = -0.003768, and u6 is lbf with its sign turned.
  z.lbf = {0, -0.01287f, 0.1102f, -0.2977f, 0.2977f};
  z.lbfp = {0, -0.003768f, 0.03225f, -0.08715f, 0.08715f};
  z.u6 = {0, 0.01287f, -0.1102f, 0.2977f, -0.2977f};
  t.tableRule = "+----------+----------+----------+----------+----------+";
  t.tableCells =
      "          " + kBar + "          " + kBar + "          " + kBar + "          " + kBar;
  t.valueTemplate = "####.###";
  return t;
}

// A table row as it stands on paper: each value centred in its cell as the zone number is, or
// with one blank on each side.
std::string rowOnPaper(const std::string& label, const std::vector<std::string>& values) {
  std::string row = cp437(label);
  for (const std::string& value : values) {
    // Both forms fill ten columns before the bar: 5 + 1 + 4 for a zone number, 1 + 8 + 1 for a
    // value of eight characters.
    row += value.size() == 1 ? "     " + value + "    " + kBar : " " + value + " " + kBar;
  }
  return row;
}

// The byte stream split at every carriage return and line feed pair, as the paper's lines.
std::vector<std::string> rawLines(const std::vector<std::uint8_t>& bytes) {
  // The list starts with one open line and another opens after each pair, so a stream that ends
  // with a pair yields a last empty entry.
  std::vector<std::string> lines{std::string()};
  for (const std::uint8_t byte : bytes) {
    lines.back() += static_cast<char>(byte);
    if (lines.back().ends_with("\r\n")) {
      lines.back().resize(lines.back().size() - 2);
      lines.emplace_back();
    }
  }
  return lines;
}

// Gives each test a new display, printer and record. Members are built in the order written and
// destroyed in reverse, so the devices must stand before runtime, which is made from them, and
// scope must come last.
class Report : public ::testing::Test {
 protected:
  void SetUp() override { mirrorTest = workedExample(); }

  const std::vector<std::string>& paper() const { return sink.paper.lines(); }

  Display display;
  std::size_t waits = 0;
  ScriptedKeys keys{{Key::character('x')}, [this](WaitKind, std::size_t) { ++waits; }};
  MemorySink sink;
  FixedDate date{"12-31-2026"};
  Runtime runtime{display, Devices{keys, sink, date}};
  RuntimeScope scope{runtime};
};

TEST_F(Report, WorkedExampleOnPaper) {
  printReport();
  const std::vector<std::string>& lines = paper();
  ASSERT_EQ(lines.size(), 71u);  // 70 lines and the fresh one under them
  const std::string rule = mirrorTest.tableRule;
  const struct {
    int line;  // 1-based
    std::string text;
  } expected[] = {
      {8, std::string(27, ' ') + "-* BULLETIN DE CONTROLE *-"},
      {13, cp437("Référence: ") + std::string(41, ' ') + kDateLine},
      {15, cp437("Diamétre.:   200          focale..:  1000           V.......:  10.001")},
      {17, "Ray Cour.:  2000          f/D.....:  5.00           p.......:   3.416000"},
      {24, rule},
      {25, rowOnPaper("│   Zones  │", {"1", "2", "3", "4"})},
      {27, rowOnPaper("│    Hx    │", {"  36.000", "  66.000", "  83.000", " 100.000"})},
      {29, rowOnPaper("│    Hm    │", {"  18.000", "  51.000", "  74.500", "  91.500"})},
      {31, rowOnPaper("│  Hm^2/R  │", {" 0.16200", " 1.30050", " 2.77513", " 4.18612"})},
      {33, rowOnPaper("│   Hm/4f  │", {" 0.00450", " 0.01275", " 0.01863", " 0.02287"})},
      {35, rowOnPaper("│   M D1   │", {"  10.150", "  11.300", "  12.750", "  14.190"})},
      {37, rowOnPaper("│   M D2   │", {"  10.170", "  11.320", "  12.770", "  14.210"})},
      {39, rowOnPaper("│  M D1 D2 │", {"  10.160", "  11.310", "  12.760", "  14.200"})},
      {41, rowOnPaper("│    M-V   │", {"   0.159", "   1.309", "   2.759", "   4.199"})},
      {43, rowOnPaper("│  Delta c │", {"  -0.003", "   0.009", "  -0.016", "   0.013"})},
      {45, rowOnPaper("│Lb*f*10^3µ│", {"  -0.013", "   0.110", "  -0.298", "   0.298"})},
      {47, rowOnPaper("│  Lb f/p  │", {"  -0.004", "   0.032", "  -0.087", "   0.087"})},
      {49, rowOnPaper("│   û*10^6 │", {"   0.013", "  -0.110", "   0.298", "  -0.298"})},
  };
  // Lines that are not listed must be empty, so a line that moves fails both where it lands and
  // where it is expected.
  std::vector<std::string> expectedLines(70);
  for (const auto& e : expected) {
    expectedLines[static_cast<std::size_t>(e.line - 1)] = e.text;
  }
  for (int line = 26; line <= 50; line += 2) {
    expectedLines[static_cast<std::size_t>(line - 1)] = rule;
  }
  for (std::size_t i = 0; i < expectedLines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i], expectedLines[i]);
  }

  // Lines 62 and 64 are blanks that the paper does not show.
  const std::vector<std::string> raw = rawLines(sink.bytes);
  EXPECT_EQ(raw[61], std::string(79, ' '));
  EXPECT_EQ(raw[63], std::string(79, ' '));
  for (const std::uint8_t byte : sink.bytes) {
    ASSERT_TRUE(byte >= 32 || byte == 8 || byte == 10 || byte == 13) << int{byte};
  }
}

// A row is printed as its label and empty cells, then the print position steps back and fills the
// cells from right to left. From the end, 6 steps reach the middle of zone 4's cell; after its one
// digit, 12 steps make a net move of 11, a cell and its bar. An eight-column value starts 10 steps
// back and is followed by 19, again 11 net.
TEST_F(Report, TableRowBytes) {
  printReport();
  const std::vector<std::string> raw = rawLines(sink.bytes);
  const std::string cells = mirrorTest.tableCells;
  const auto bs = [](std::size_t count) { return std::string(count, '\b'); };
  // Each row ends with the carriage return and its line feed, so the rule is the next raw line.
  EXPECT_EQ(raw[24], cp437("│   Zones  │") + cells + bs(6) + "4" + bs(12) + "3" + bs(12) + "2" +
                         bs(12) + "1" + bs(12));
  EXPECT_EQ(raw[25], mirrorTest.tableRule);
  EXPECT_EQ(raw[26], cp437("│    Hx    │") + cells + bs(10) + " 100.000" + bs(19) + "  83.000" +
                         bs(19) + "  66.000" + bs(19) + "  36.000" + bs(19));
  EXPECT_EQ(raw[27], mirrorTest.tableRule);
}

// With its % the value takes ten columns instead of eight. The steps back stay the same, so zone
// 1, printed after it, lands two columns further right and covers its bar, while zones 3 and 4 are
// already in place.
TEST_F(Report, OverflowingValueShiftsTheCellsToItsLeft) {
  mirrorTest.zoneTable.hm2R[2] = 123.4f;
  printReport();
  EXPECT_EQ(paper()[30], cp437("│  Hm^2/R  │") + "    0.16200" + " %123.40000" +
                             rowOnPaper("", {" 2.77513", " 4.18612"}));
  // The shift ends with its row, since the carriage return brings the print position back to the
  // left edge.
  EXPECT_EQ(paper()[32],
            rowOnPaper("│   Hm/4f  │", {" 0.00450", " 0.01275", " 0.01863", " 0.02287"}));
}

// The label takes 11 columns and the date starts at column 53. A reference of 41 ends at column 52
// and leaves the date beside it; one of 42 pushes the date down a line. At 69 the reference still
// stands beside the label, 11 + 69 = 80; at 70 it takes a line of its own.
TEST_F(Report, ClientReferenceAndDate) {
  const struct {
    std::size_t length;
    std::vector<std::string> lines;  // from line 13 to the first parameter line
  } cases[] = {
      {0, {cp437("Référence: ") + std::string(41, ' ') + kDateLine}},
      {41, {cp437("Référence: ") + std::string(41, 'r') + kDateLine}},
      {42, {cp437("Référence: ") + std::string(42, 'r'), std::string(52, ' ') + kDateLine}},
      {69, {cp437("Référence: ") + std::string(69, 'r'), std::string(52, ' ') + kDateLine}},
      {70, {cp437("Référence:"), std::string(70, 'r'), std::string(52, ' ') + kDateLine}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("reference of " + std::to_string(c.length));
    mirrorTest.clientRef = std::string(c.length, 'r');
    sink = MemorySink{};
    printReport();
    const std::vector<std::string>& lines = paper();
    // The usual 71 lines count one for the reference, and each extra line moves the rest down by
    // one.
    ASSERT_EQ(lines.size(), 70 + c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[12 + i], c.lines[i]);
    }
    EXPECT_EQ(lines[12 + c.lines.size()], "");
    EXPECT_TRUE(lines[13 + c.lines.size()].starts_with(cp437("Diamétre.: ")));
  }
}

TEST_F(Report, ClosingLinesAfterAKey) {
  endPrintingPass();
  EXPECT_EQ(waits, 1u);  // it waited for the key first
  const std::vector<std::string> raw = rawLines(sink.bytes);
  // Eight line ends give nine entries, the last one empty.
  const std::vector<std::string> expected = {
      "", "", "", std::string(79, ' '), "", std::string(79, ' '), "", "", ""};
  EXPECT_EQ(raw, expected);
}

// The program's own run of the worked example: the report from the record the reduction left,
// printed once the client reference is asked, its closing lines after the graph.
TEST(ReportRun, WorkedExampleThroughTheProgram) {
  testing::HeadlessRun run;
  testing::runHeadless(run, std::string(testing::kWorkedExample) + "I\nab");
  const std::vector<std::string> raw = rawLines(run.printer.bytes);
  // The report's 71 entries and the closing 9 share one, the empty line where the first ends and
  // the second begins: 71 + 9 - 1 = 79.
  ASSERT_EQ(raw.size(), 79u);
  EXPECT_EQ(run.printer.passes, 1);

  // The run leaves mirrorTest filled, so printing from it once more must give the same bytes. The
  // fixed date has to be the one the run prints.
  MemorySink again;
  Display display;
  ScriptedKeys keys;
  FixedDate date{"12-31-2026"};
  Runtime runtime{display, Devices{keys, again, date}};
  const RuntimeScope scope{runtime};
  printReport();
  EXPECT_EQ(std::vector<std::string>(raw.begin(), raw.begin() + 71), rawLines(again.bytes));

  const std::vector<std::string>& paper = run.printer.paper.lines();
  EXPECT_EQ(paper[12], cp437("Référence: ") + std::string(41, ' ') + kDateLine);
  EXPECT_EQ(paper[14],
            cp437("Diamétre.:   200          focale..:  1000           V.......:  10.001"));
  EXPECT_EQ(paper[24], rowOnPaper("│   Zones  │", {"1", "2", "3", "4"}));
  EXPECT_EQ(paper[26],
            rowOnPaper("│    Hx    │", {"  36.000", "  66.000", "  83.000", " 100.000"}));
  EXPECT_EQ(paper[44],
            rowOnPaper("│Lb*f*10^3µ│", {"  -0.013", "   0.110", "  -0.298", "   0.298"}));
}

// The document's page count, as its last page tree states it.
int pdfPageCount(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string pdf(std::istreambuf_iterator<char>(file), {});
  // A PDF that grows by appending keeps its older page trees, so the search runs from the end to
  // find the one that counts.
  const std::size_t pages = pdf.rfind("/Type /Pages");
  const std::size_t count = pdf.find("/Count ", pages);
  if (!pdf.starts_with("%PDF-") || pages == std::string::npos || count == std::string::npos) {
    return -1;
  }
  return std::stoi(pdf.substr(count + 7));
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReportPdf, OnePagePerPassTheFileCompleteAfterEachPass) {
  const testing::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
  const std::filesystem::path path = dir / "bulletin.pdf";
  mirrorTest = workedExample();
  Display display;
  ScriptedKeys keys{{Key::character('x'), Key::character('y')}};
  FixedDate date{"12-31-2026"};
  {
    // The sink outlives runtime in this block and is destroyed at its end, before the last count,
    // so closing it must not add a page.
    const std::unique_ptr<PrinterSink> sink = makePdfSink(path.string());
    Runtime runtime{display, Devices{keys, *sink, date}};
    const RuntimeScope scope{runtime};
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      printReport();
      // Nothing is made before the first pass is complete.
      EXPECT_EQ(std::filesystem::exists(path), pass > 1);
      endPrintingPass();
      EXPECT_EQ(pdfPageCount(path), pass);
      EXPECT_EQ(filesIn(dir), std::vector<std::string>{"bulletin.pdf"});
    }
  }
  EXPECT_EQ(pdfPageCount(path), 2);
}

// What a PDF reader makes of the document: its page count and its text.
struct ReadPdf {
  // Stays -1 when pdfinfo fails or reports an error.
  int pages = -1;
  std::string text;
};

// Runs a shell command and returns its standard output. The result is empty when no pipe opens,
// and a text starting with "failed: " replaces the output when the exit status is not 0, for
// example when the tool is not installed.
std::string outputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t count = 0;
       pipe != nullptr && (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, count);
  }
  if (pipe != nullptr && pclose(pipe) != 0) {
    return "failed: " + command;
  }
  return output;
}

ReadPdf readPdf(const std::filesystem::path& path) {
  ReadPdf read;
  // The tool's messages are folded into its output, which lets "Error" be found here and "Syntax"
  // in the extracted text.
  const std::string info = outputOf("pdfinfo '" + path.string() + "' 2>&1");
  const std::size_t pages = info.find("\nPages:");
  if (pages != std::string::npos && info.find("Error") == std::string::npos) {
    read.pages = std::stoi(info.substr(pages + 8));
  }
  read.text = outputOf("pdftotext '" + path.string() + "' - 2>&1");
  return read;
}

// A long key file: each printing is rendered once, whatever the number before it, and the
// document holds every one of them.
TEST(ReportPdf, EachPrintingRendersOnlyItsOwnPage) {
  const testing::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
  const std::filesystem::path path = dir / "bulletin.pdf";
  constexpr int kPrintings = 40;
  std::string keys = std::string(testing::kWorkedExample) + "Iref\nab";
  for (int printing = 2; printing <= kPrintings; ++printing) {
    keys += "Iab";
  }
  // The counter may already hold pages of earlier tests, so its growth is what is compared: 40
  // here, while rendering the whole document anew each time would give 1 + 2 + ... + 40 = 820.
  const std::size_t renderedBefore = pdfPagesRendered();
  {
    const std::unique_ptr<PrinterSink> sink = makePdfSink(path.string());
    testing::HeadlessRun run;
    run.printerSink = sink.get();
    testing::runHeadless(run, keys);
  }
  EXPECT_EQ(pdfPagesRendered() - renderedBefore, std::size_t{kPrintings});
  const ReadPdf read = readPdf(path);
  EXPECT_EQ(read.pages, kPrintings);
  std::size_t reports = 0;
  for (std::size_t at = read.text.find("BULLETIN DE CONTROLE"); at != std::string::npos;
       at = read.text.find("BULLETIN DE CONTROLE", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, std::size_t{kPrintings});
  EXPECT_NE(read.text.find("Lb*f*10^3µ"), std::string::npos);
  EXPECT_EQ(read.text.find("Syntax"), std::string::npos);
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"bulletin.pdf"});
}

}  // namespace
}  // namespace couteau
