#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cp437.h"
#include "headless_run.h"
#include "ordinary_user.h"
#include "temp_folder.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::kWorkedExample;
using testing::runHeadless;

// "I" at the summary menu and the keys after the table and after the graph, so that the fault is
// reached wherever it happens; one key after its message (a key left over is ignored by the
// results menu); then "V" and the keys of the table and the graph.
const std::string kPrintThenView = std::string(kWorkedExample) + "Iref\nab" + "k" + "Vab";

bool sameDisplay(const Display& a, const Display& b) {
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return false;
      }
    }
  }
  return a.text() == b.text();
}

// What went wrong in a run that printed through a failing printer, or nothing: the fault's
// message on row 25, a key, the results menu, and "V" shows the table and graph of the run
// that only viewed them.
std::string problemOf(const HeadlessRun& run, PrinterFault fault) {
  // Read before the record is taken by the run that only views.
  if (mirrorTest.clientRef != "ref") {
    return "the client reference was lost";
  }
  static const HeadlessRun viewed = [] {
    HeadlessRun clean;
    runHeadless(clean, std::string(kWorkedExample) + "Vab");
    return clean;
  }();
  const std::string message = utf8(faultMessage(fault));
  std::size_t shown = 0;
  while (shown < run.screens.size() && !run.row(shown, 25).starts_with(message)) {
    ++shown;
  }
  if (shown + 1 >= run.screens.size()) {
    return "no wait under the message " + message;
  }
  const std::string menu = "             I>mprimer le bulletin";
  if (!run.row(shown + 1, 2).starts_with(menu)) {
    return "no results menu after the message: " + run.screens[shown + 1].text();
  }
  const std::size_t table = run.find("Hm^2/R", shown + 1);
  const std::size_t graph = run.find("Demi Profil de l'onde", shown + 1);
  if (graph >= run.screens.size() || !run.row(run.screens.size() - 1, 2).starts_with(menu)) {
    return "\"V\" did not lead through the table and graph to the results menu";
  }
  if (!sameDisplay(run.screens[table], viewed.screens[viewed.find("Hm^2/R")]) ||
      !sameDisplay(run.screens[graph], viewed.screens[viewed.find("Demi Profil de l'onde")])) {
    return "the results viewed after the fault differ from the test's";
  }
  return {};
}

// Every fault class, from a sink told to fail at the opening, in the report or in its closing
// lines.
TEST(PrinterFault, EachFaultShowsItsMessageAndTheTestIsKept) {
  HeadlessRun clean;
  // Up to the key that the closing lines wait for.
  runHeadless(clean, std::string(kWorkedExample) + "Iref\na");
  const std::size_t reportBytes = clean.printer.bytes.size();
  ASSERT_GT(reportBytes, 200u);
  const MirrorTest kept = mirrorTest;
  struct Case {
    PrinterFault fault;
    std::size_t failAt;
  };
  // At the opening, in the report, on its last byte and on the first of the closing lines.
  const Case cases[] = {
      {PrinterFault::NotAvailable, 0},
      {PrinterFault::OutOfPaper, 100},
      {PrinterFault::TimedOut, reportBytes + 1},
      {PrinterFault::WriteFault, 1},
      {PrinterFault::AccessDenied, 0},
      {PrinterFault::OtherFault, reportBytes},
      {PrinterFault::OutOfPaper, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(faultMessage(c.fault)) + " at byte " + std::to_string(c.failAt));
    HeadlessRun run;
    run.printer.failAt(c.failAt, c.fault);
    runHeadless(run, kPrintThenView);
    EXPECT_EQ(run.printer.bytes.size(), c.failAt == 0 ? 0 : c.failAt - 1) << "bytes sent";
    EXPECT_EQ(mirrorTest.zoneTable.lbf, kept.zoneTable.lbf);
    EXPECT_EQ(mirrorTest.lambdaRatio, kept.lambdaRatio);
    EXPECT_EQ(problemOf(run, c.fault), "");
  }
}

class PrinterFaultFiles : public ::testing::Test {
 protected:
  static std::string problemPrintingTo(const std::string& path, PrinterFault fault) {
    const std::unique_ptr<PrinterSink> sink = makeDeviceSink(path);
    HeadlessRun run;
    run.printerSink = sink.get();
    runHeadless(run, kPrintThenView);
    return problemOf(run, fault);
  }

  testing::TempFolder folder_;
  std::filesystem::path dir_ = folder_.path();
};

TEST_F(PrinterFaultFiles, EachFileFaultShowsItsMessageAndTheTestIsKept) {
  struct Case {
    std::string path;
    PrinterFault fault;
  };
  const Case cases[] = {
      {"/dev/full", PrinterFault::OutOfPaper},
      {(dir_ / "missing" / "lp").string(), PrinterFault::NotAvailable},
      {dir_.string(), PrinterFault::NotAvailable},  // a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(problemPrintingTo(c.path, c.fault), "");
  }
}

TEST_F(PrinterFaultFiles, AFileWithoutWritePermissionIsRefused) {
  const std::filesystem::path path = dir_ / "read-only";
  std::ofstream(path) << "kept";
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::optional<int> status = testing::exitStatusAsOrdinaryUser([&] {
    const std::string problem = problemPrintingTo(path.string(), PrinterFault::AccessDenied);
    std::fputs(problem.c_str(), stderr);
    return problem.empty() ? 0 : 1;
  });
  if (!status) {
    GTEST_SKIP() << "cannot become an ordinary user to be refused access";
  }
  EXPECT_EQ(*status, 0) << "the run as an ordinary user went otherwise";
  std::ifstream file(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept");
}

}  // namespace
}  // namespace couteau
