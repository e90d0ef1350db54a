/*
 * Exercises the printer from the position of its head down to the jobs handed to the print queue.
 * A Printer turns text into bytes, keeps the head's column and passes the bytes to a PrinterSink;
 * the first tests use a sink in memory, later ones devices, a pipe, files and a fake lp. endPass
 * marks where a file is put in place or a job is sent. Faults come back as PrinterError, a stop as
 * OutsideStop. The fake programs are found through PATH, which the whole process shares, so it is
 * restored after each test that changes it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cp437.h"
#include "date_source.h"
#include "keyboard.h"
#include "ordinary_user.h"
#include "printer.h"
#include "printer_sinks.h"
#include "stop_signals.h"
#include "temp_folder.h"

namespace couteau {
namespace {

// A run of printer calls, with the paper and the head column it must leave. The head is compared
// too because trailing blanks move it without showing on the paper.
struct HeadCase {
  const char* name;
  std::function<void(Printer&)> actions;
  std::vector<std::string> paper;  // every line, the unfinished one last
  int head;
};

TEST(Printer, HeadRulesOnPaper) {
  const std::string a75(75, 'a');
  const HeadCase cases[] = {
      {"a line end is sent when the head reaches 80",
       [](Printer& p) { p.print(std::string(80, 'x') + "y"); },
       {std::string(80, 'x'), "y"},
       1},
      {"a text longer than what is left goes to a new line",
       [&](Printer& p) {
         // After the b the head is at 76 and four columns are left, too few for six characters, so
         // the second text moves whole to a new line.
         p.print(a75 + "b");
         p.print("cdefgh");
       },
       {a75 + "b", "cdefgh"},
       6},
      {"a text that just fits stays on the line",
       [&](Printer& p) {
         // 75 and 5 make exactly 80: the text stays, the line end follows at once, and g opens the
         // next line.
         p.print(a75);
         p.print("bcdef");
         p.print("g");
       },
       {a75 + "bcdef", "g"},
       1},
      {"a text longer than a line starts at column 0",
       [](Printer& p) { p.print(std::string(85, 'z')); },
       {std::string(80, 'z'), "zzzzz"},
       5},
      {"a number without template follows the same rule",
       [](Printer& p) {
         // The number prints as " 4 ", three characters where two columns are left. The blank
         // behind it does not show on the paper but leaves the head at 3.
         p.print(std::string(78, '.'));
         p.printNumber(4);
       },
       {std::string(78, '.'), " 4"},
       3},
      {"a carriage return is followed by a line feed; a line end just after it adds none",
       [](Printer& p) {
         p.print("row");
         p.printChar(13);
         p.printLine("rule");
         p.printLine();
       },
       {"row", "rule", "", ""},
       0},
      {"backspaces stop at column 0; a later character overprints",
       [](Printer& p) {
         p.print("abc");
         for (int i = 0; i < 5; ++i) {
           p.printChar(8);
         }
         p.print("X");
       },
       {"Xbc"},
       1},
      {"a blank over a character leaves it",
       [](Printer& p) {
         p.print("abc");
         p.printChar(8);
         p.printChar(8);
         p.printChar(8);
         p.print("  Z   ");
       },
       {"abZ"},
       6},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    Printer printer(sink);
    c.actions(printer);
    EXPECT_EQ(sink.paper.lines(), c.paper);
    EXPECT_EQ(printer.headColumn(), c.head);
  }
}

TEST(Printer, TabToAColumn) {
  // Columns count from 1 while the head counts from 0. From head 3, tab 53 sends 52 - 3 = 49
  // blanks and D lands at index 52; from head 53 it takes a line end and 52 blanks. Tab 83 is
  // column 83 - 80 = 3, two blanks in.
  const struct {
    int head;
    int column;
    std::vector<std::string> paper;
  } cases[] = {
      {3, 53, {"---" + std::string(49, ' ') + "D"}},
      {52, 53, {std::string(52, '-') + "D"}},                        // already there: nothing sent
      {53, 53, {std::string(53, '-'), std::string(52, ' ') + "D"}},  // past it: line end first
      {0, 83, {"  D"}},                                              // modulo 80
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("head " + std::to_string(c.head) + ", tab " + std::to_string(c.column));
    MemorySink sink;
    Printer printer(sink);
    printer.print(std::string(static_cast<std::size_t>(c.head), '-'));
    printer.tab(c.column);
    printer.print("D");
    EXPECT_EQ(sink.paper.lines(), c.paper);
  }
}

TEST(Printer, ControlBytesAsSent) {
  MemorySink sink;
  Printer printer(sink);
  printer.print("ab");
  printer.printChar(8);
  printer.printChar(13);
  printer.printLine("c");
  printer.printLine();
  // The backspace goes out as it is and takes back nothing. A carriage return sent alone gains a
  // line feed, and the one inside a line end is not given a second.
  const std::vector<std::uint8_t> expected = {'a', 'b', 8, 13, 10, 'c', 13, 10, 13, 10};
  EXPECT_EQ(sink.bytes, expected);
}

TEST(Printer, FaultsAndMessages) {
  const std::string notAvailable = "Périphérique non disponible"_cp;
  const std::string timedOut = "Délai d'attente du périphérique écoulé"_cp;
  const std::string accessDenied = "Accès refusé"_cp;
  // Several errors fold into one fault: four of them give NotAvailable. Messages are compared as
  // CP437 bytes, which is why the accented ones carry _cp.
  const struct {
    int error;
    PrinterFault fault;
    std::string message;
  } cases[] = {
      {ENOENT, PrinterFault::NotAvailable, notAvailable},
      {ENXIO, PrinterFault::NotAvailable, notAvailable},
      {ENODEV, PrinterFault::NotAvailable, notAvailable},
      {EPIPE, PrinterFault::NotAvailable, notAvailable},
      {ENOSPC, PrinterFault::OutOfPaper, "Attente papier"},
      {EAGAIN, PrinterFault::TimedOut, timedOut},
      {EBUSY, PrinterFault::TimedOut, timedOut},
      {ETIMEDOUT, PrinterFault::TimedOut, timedOut},
      {EIO, PrinterFault::WriteFault, "Défaillance du périphérique"_cp},
      {EACCES, PrinterFault::AccessDenied, accessDenied},
      {EPERM, PrinterFault::AccessDenied, accessDenied},
      {EINVAL, PrinterFault::OtherFault, "Erreur d'entrée/sortie sur périphérique"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.message));
    EXPECT_EQ(faultFromErrno(c.error), c.fault);
    EXPECT_EQ(faultMessage(c.fault), c.message);

    // The bytes before the failing one stay sent; the fault comes out as it was raised.
    MemorySink sink;
    // The count is from 1: with 3, a and b are taken and the c raises the fault.
    sink.failAt(3, c.fault);
    Printer printer(sink);
    try {
      printer.print("abcd");
      ADD_FAILURE() << "no fault raised";
    } catch (const PrinterError& error) {
      EXPECT_EQ(error.fault, c.fault);
    }
    EXPECT_EQ(sink.bytes, (std::vector<std::uint8_t>{'a', 'b'}));
  }
}

TEST(Printer, SinkOpensAtTheFirstByteAndAgainAfterAFailedOpen) {
  MemorySink sink;
  Printer printer(sink);
  EXPECT_EQ(sink.opens, 0);
  // At 0 the opening itself fails. It is not counted in opens, which ends at 1.
  sink.failAt(0, PrinterFault::NotAvailable);
  EXPECT_THROW(printer.print("a"), PrinterError);
  // Moves the failure out of reach. The next print opens the sink again, and the lost a is not
  // sent with it.
  sink.failAt(SIZE_MAX, PrinterFault::NotAvailable);
  printer.print("b");
  printer.printLine("c");
  EXPECT_EQ(sink.opens, 1);
  EXPECT_EQ(sink.bytes, (std::vector<std::uint8_t>{'b', 'c', 13, 10}));
}

class PrinterFiles : public ::testing::Test {
 protected:
  static std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // The fault of the first byte printed to the device sink, or nothing.
  static std::optional<PrinterFault> faultPrinting(const std::string& path) {
    const std::unique_ptr<PrinterSink> sink = makeDeviceSink(path);
    Printer printer(*sink);
    try {
      printer.printLine("x");
    } catch (const PrinterError& error) {
      return error.fault;
    }
    return std::nullopt;
  }

  // Must stay above dir_: members are initialised in the order they are declared, and dir_ takes
  // its path from this one.
  testing::TempFolder folder_;
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(PrinterFiles, DeviceSinkEmptiesAFileAndWritesTheBytesAsSent) {
  const std::filesystem::path path = dir_ / "report.prn";
  // Longer than the new output, so a sink that did not empty the file would leave its tail behind.
  std::ofstream(path) << "an earlier run, longer than this one";
  {
    const std::unique_ptr<PrinterSink> sink = makeDeviceSink(path);
    Printer printer(*sink);
    printer.print("\x82t\xB3");
    printer.printChar(8);
    printer.printLine("!");
  }
  EXPECT_EQ(contents(path), "\x82t\xB3\b!\r\n");
}

TEST_F(PrinterFiles, DeviceFaults) {
  // On Linux every write to /dev/full fails with ENOSPC, which maps to OutOfPaper.
  EXPECT_EQ(faultPrinting("/dev/full"), PrinterFault::OutOfPaper);
  EXPECT_EQ(faultPrinting((dir_ / "missing" / "lp").string()), PrinterFault::NotAvailable);
  EXPECT_EQ(faultPrinting("/dev/couteau-no-such-port"), PrinterFault::NotAvailable);
  // Opening must not create the port: run as root, that would leave a plain file in /dev and the
  // fault would not show.
  EXPECT_FALSE(std::filesystem::exists("/dev/couteau-no-such-port"));
}

TEST_F(PrinterFiles, DeviceWithoutWritePermission) {
  const std::filesystem::path path = dir_ / "read-only";
  std::ofstream(path) << "kept";
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Others must be able to enter the folder. Otherwise the folder and not the file would refuse
  // access, with the same fault.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  constexpr int kNoFault = 101;
  // Root may write whatever the mode says, so the print runs as an ordinary user, and only an exit
  // status comes back: the fault's number, or kNoFault.
  const std::optional<int> status = testing::exitStatusAsOrdinaryUser([&] {
    const std::optional<PrinterFault> fault = faultPrinting(path.string());
    return fault ? static_cast<int>(*fault) : kNoFault;
  });
  if (!status) {
    GTEST_SKIP() << "cannot become an ordinary user to be refused access";
  }
  EXPECT_EQ(*status, static_cast<int>(PrinterFault::AccessDenied));
  EXPECT_EQ(contents(path), "kept");
}

// A table row overprinted through backspaces, ended by a carriage return.
void printOverprintedRow(Printer& printer) {
  printer.print("\xB3  Zones  \xB3");
  // The row is 11 characters long, so three backspaces put the head at 8, just after Zones, where
  // the 1 replaces a blank.
  printer.printChar(8);
  printer.printChar(8);
  printer.printChar(8);
  printer.print("1");
  printer.printChar(13);
}

TEST_F(PrinterFiles, TextSinkWritesEachLineToAPipeAsThePaperAdvances) {
  const std::filesystem::path fifo = dir_ / "paper.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the sink, since opening a FIFO for writing normally waits for a reader.
  // O_NONBLOCK lets this open return with no writer yet, and keeps read from waiting when the pipe
  // is empty.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto written = [reader] {
    std::string text(256, '\0');
    const ssize_t count = read(reader, text.data(), text.size());
    text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return text;
  };
  const std::unique_ptr<PrinterSink> sink = makeTextSink(fifo);
  Printer printer(*sink);
  printOverprintedRow(printer);
  EXPECT_EQ(written(), "│  Zones1 │\n");
  printer.print("+---+  ");
  // No line end yet, so the line stays in the sink: a backspace could still change it.
  EXPECT_EQ(written(), "");
  printer.printLine();
  EXPECT_EQ(written(), "+---+\n");
  close(reader);
}

// A file, here through a symbolic link, holds whole passes: the earlier contents until the
// first pass ends, then every pass so far. The line the head is on when a pass ends is left to
// the next, which may print on it; the end of the run adds it with the pass under way.
TEST_F(PrinterFiles, TextSinkPutsAFileInPlaceWholeAtTheEndOfEachPass) {
  const std::filesystem::path path = dir_ / "paper.txt";
  const std::filesystem::path link = dir_ / "link.txt";
  std::ofstream(path) << "an earlier paper\n";
  std::filesystem::create_symlink("paper.txt", link);
  {
    const std::unique_ptr<PrinterSink> sink = makeTextSink(link);
    Printer printer(*sink);
    printOverprintedRow(printer);
    printer.printLine("+---+  ");
    EXPECT_EQ(contents(path), "an earlier paper\n");
    printer.endPass();
    EXPECT_EQ(contents(path), "│  Zones1 │\n+---+\n");
    printer.printLine("second");
    printer.print("head");
    printer.endPass();
    EXPECT_EQ(contents(path), "│  Zones1 │\n+---+\nsecond\n");
    printer.printLine("cut short");
  }
  EXPECT_EQ(contents(path), "│  Zones1 │\n+---+\nsecond\nheadcut short\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, hence the sort. Finding just these two names means no working
  // file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "paper.txt"}));
}

// A stand-in for lp, first on the search path: it keeps its arguments and the file it was
// given, and exits with the status it is told.
class FakeLp : public PrinterFiles {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  void install(int exitStatus) {
    const std::filesystem::path lp = dir_ / "lp";
    // The script prints its arguments one per line, so a blank inside an argument can be told from
    // a split. The empty loop leaves the last argument, the job file, in $last; it is copied for
    // the test to read.
    std::ofstream(lp) << "#!/bin/sh\n"
                      << "printf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n"
                      << "for last; do :; done\n"
                      << "cp \"$last\" '" << (dir_ / "job.pdf").string() << "'\n"
                      << "exit " << exitStatus << "\n";
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
  }

  // A stand-in for lpstat beside it: each call adds "LC_ALL ARGUMENTS" to a line of
  // lpstat-calls, runs the commands it is given, answers and exits with the status.
  void installLpstat(const std::string& answer, int exitStatus, const std::string& first = "") {
    std::filesystem::remove(dir_ / "lpstat-calls");
    const std::filesystem::path lpstat = dir_ / "lpstat";
    // The answer is the format of the shell's printf: a backslash and n in it become a line end
    // there, and a % would be read as a directive.
    std::ofstream(lpstat) << "#!/bin/sh\n"
                          << "echo \"$LC_ALL $*\" >> '" << (dir_ / "lpstat-calls").string() << "'\n"
                          << first << "\n"
                          << "printf '" << answer << "'\n"
                          << "exit " << exitStatus << "\n";
    std::filesystem::permissions(lpstat, std::filesystem::perms::owner_all);
  }

  // One pass through the queue sink; the fault it gave, if any.
  std::optional<PrinterFault> printPass(const std::string& queue) {
    const std::unique_ptr<PrinterSink> sink = makeQueueSink(queue);
    Printer printer(*sink);
    try {
      printer.printLine("\xB3 BULLETIN \xB3");
      printer.endPass();
    } catch (const PrinterError& error) {
      return error.fault;
    }
    return std::nullopt;
  }

  std::string savedPath_;
};

TEST_F(FakeLp, EachPassIsAJobWithTheQueueAsOneArgument) {
  install(0);
  // The blanks and the semicolon would split the name or start a command in a shell; here they
  // must arrive as one argument.
  EXPECT_EQ(printPass("salle 2; rm -rf x"), std::nullopt);
  const std::string args = contents(dir_ / "args");
  EXPECT_NE(args.find("\n-d\nsalle 2; rm -rf x\n"), std::string::npos) << args;
  EXPECT_TRUE(contents(dir_ / "job.pdf").starts_with("%PDF-"));

  EXPECT_EQ(printPass(""), std::nullopt);
  // A whole argument: the job file's random name may itself hold "-d".
  const std::string defaultQueueArgs = contents(dir_ / "args");
  EXPECT_EQ(defaultQueueArgs.find("\n-d\n"), std::string::npos) << defaultQueueArgs;
}

// Without the parallel port, the system's default queue when lpstat names one; the port
// otherwise, whose absence is told at print time.
TEST_F(FakeLp, WithoutAPortTheDefaultQueue) {
  const std::string port = (dir_ / "lp0").string();
  using Kind = PrinterDestination::Kind;
  const PrinterDestination onPort{Kind::Device, port};
  struct Case {
    std::string answer;
    int exitStatus;
    PrinterDestination destination;
  };
  // A queue needs both an exit status of 0 and a usable name. A name such as -o x falls back to
  // the port, as does an answer with no name.
  const Case cases[] = {
      {"system default destination: salle_2\\n", 0, {Kind::Queue, "salle_2"}},
      {"no system default destination\\n", 0, onPort},
      {"lpstat: No destinations added.\\n", 1, onPort},
      {"system default destination: salle_2\\n", 1, onPort},
      {"system default destination: -o x\\n", 0, onPort},
      {"system default destination: \\n", 0, onPort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    installLpstat(c.answer, c.exitStatus);
    EXPECT_EQ(defaultDestination(port), c.destination);
    // One call, with LC_ALL set to C so that the answer comes in the untranslated wording.
    EXPECT_EQ(contents(dir_ / "lpstat-calls"), "C -d\n");
  }
  // A port that is there is taken without asking the queue.
  std::filesystem::remove(dir_ / "lpstat-calls");
  std::ofstream(port) << "";
  EXPECT_EQ(defaultDestination(port), onPort);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lpstat-calls"));
  // No lpstat at all.
  std::filesystem::remove(port);
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  EXPECT_EQ(defaultDestination(port), onPort);
}

// The default destination is found when the first byte is printed, not when the sink is made,
// and kept for the passes after it.
TEST_F(FakeLp, TheDefaultQueueIsAskedOnceAtTheFirstPrinting) {
  install(0);
  installLpstat("system default destination: salle_2\\n", 0);
  const std::unique_ptr<PrinterSink> sink =
      makePrinterSink({PrinterDestination::Kind::Default, (dir_ / "lp0").string()});
  Printer printer(*sink);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lpstat-calls"));
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    // Removed so that the second pass must send a job of its own instead of passing on the first
    // one's file.
    std::filesystem::remove(dir_ / "job.pdf");
    printer.printLine("\xB3 BULLETIN \xB3");
    printer.endPass();
    const std::string args = contents(dir_ / "args");
    EXPECT_NE(args.find("\n-d\nsalle_2\n"), std::string::npos) << args;
    EXPECT_TRUE(contents(dir_ / "job.pdf").starts_with("%PDF-"));
  }
  EXPECT_EQ(contents(dir_ / "lpstat-calls"), "C -d\n");
}

// A stop while lpstat keeps its answer ends the wait at once, and lpstat.
TEST_F(FakeLp, AStopEndsTheWaitForTheDefaultQueue) {
  // The script writes down its process number, sends SIGHUP to the program that started it, then
  // turns into a long sleep instead of answering. exec keeps the number, so the file names the
  // process being waited for.
  installLpstat(
      "system default destination: salle_2\\n", 0,
      "echo $$ > '" + (dir_ / "lpstat.pid").string() + "'\nkill -HUP $PPID\nexec sleep 600");
  // Needed before lpstat starts, as SIGHUP would by default end the test program.
  std::optional<StopSignals> stops{std::in_place};
  try {
    defaultDestination((dir_ / "lp0").string());
    ADD_FAILURE() << "the wait for lpstat went on after the stop";
  } catch (const OutsideStop& stop) {
    EXPECT_EQ(stop.exitStatus, 128 + SIGHUP);
  }
  const pid_t lpstat = std::stoi(contents(dir_ / "lpstat.pid"));
  // Signal 0 only asks whether the process exists. ESRCH also shows that it was waited for, as a
  // zombie would still be found.
  EXPECT_EQ(kill(lpstat, 0), -1) << "lpstat was left running";
  EXPECT_EQ(errno, ESRCH);
  // A stop stays until the next StopSignals: the tests after this one start without it.
  stops.emplace();
}

TEST_F(FakeLp, RefusedOrMissingLp) {
  install(1);
  EXPECT_EQ(printPass("absent"), PrinterFault::NotAvailable);
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  EXPECT_EQ(printPass(""), PrinterFault::NotAvailable);
}

TEST(Date, ValidDates) {
  // The form is MM-DD-YYYY to the character: a digit too few, a slash or a blank at the end is
  // refused. February 29 exists in 2000, divisible by 400, but not in 1900.
  const struct {
    const char* date;
    bool valid;
  } cases[] = {
      {"12-31-2026", true},   {"02-29-2024", true},  {"02-29-2026", false}, {"02-29-1900", false},
      {"02-29-2000", true},   {"04-31-2026", false}, {"13-01-2026", false}, {"00-10-2026", false},
      {"01-00-2026", false},  {"1-01-2026", false},  {"01/01/2026", false}, {"01-01-26", false},
      {"01-01-2026 ", false}, {"0a-01-2026", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(isValidDate(c.date), c.valid);
  }
  EXPECT_TRUE(isValidDate(SystemDate().today()));
}

}  // namespace
}  // namespace couteau
