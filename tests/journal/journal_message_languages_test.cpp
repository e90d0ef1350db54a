/*
 * Provokes faults in journals and drafts and compares the message of each with its exact text, in
 * English and, where a case gives one, in French. JournalFaults writes a faulty text to a file at
 * once and hands back a function that reads it later, so expectInEachLanguage gets something to
 * call rather than a message already composed. The expected texts are built from the same folder
 * path, because the messages name the file at fault. Drafts and appends go through two small
 * lambdas of the test, as they do not pass through JournalReader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "journal.h"
#include "journal_entry.h"
#include "journal_file.h"
#include "message_languages.h"
#include "temp_folder.h"

namespace couteau {
namespace {

using testing::expectInEachLanguage;
using testing::messageOf;

// A fixed date keeps the built lines the same from run to run.
const std::string kDate = "2026-12-31T10:15:42+01:00";

// A small valid test from which faulty ones are made. Three edges bound two zones, 0 to 50 and 50
// to 100, so each of the two series has to hold two readings.
Measurement measuredTest() {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 50, 100};
  test.readingsMm = {{1, 2}, {1.1, 2.1}};
  return test;
}

// The faulty journals and drafts, each a file of its own in the folder.
class JournalFaults {
 public:
  // The path of a new file of that text.
  std::string file(const std::string& name, const std::string& text) const {
    // Two cases given the same name would share a file and the later text would replace the
    // earlier one, hence a new name for each case.
    const std::filesystem::path path = folder_.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The message of reading the journal of the lines, each ended by a newline.
  std::function<std::string()> refused(const std::string& name,
                                       const std::vector<std::string>& lines) const {
    // The newline after the last line matters: without it a bad line could pass for one cut short,
    // which is skipped with a warning instead of being refused.
    std::string text;
    for (const std::string& line : lines) {
      text += line + "\n";
    }
    // The file is written here, while the case is being built; the function returned does the
    // reading.
    return refusal(file(name, text));
  }

  // Takes a path rather than a text, so it also serves for what is no written file, the folder and
  // the pipe. Building the reader is enough to meet the fault, without going through the tests.
  // The path is captured by value because the function runs after this call has returned.
  static std::function<std::string()> refusal(const std::string& path) {
    return messageOf<JournalError>([path] { const JournalReader reader(path); });
  }

  // The warnings of reading the journal of that text, one per line.
  std::function<std::string()> warned(const std::string& name, const std::string& text) const {
    // The text is written as given, with no newline added, so that a case can end in the middle of
    // an entry.
    const std::string path = file(name, text);
    // A new reader is built at each call, so the warnings are composed anew each time and not kept
    // from an earlier language.
    return [path] {
      const JournalReader reader(path);
      std::string warnings;
      for (const std::string& warning : reader.warnings()) {
        warnings += warning + "\n";
      }
      return warnings;
    };
  }

  // Lets a case name paths that no file() call made, such as the absent journal and the pipe.
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  // The folder belongs to this object, so the object has to stay alive while the cases run.
  testing::TempFolder folder_;
};

std::string place(const std::string& path) {
  return path + ":1: ";
}

// The functions and expected texts are all built first, then run together by expectInEachLanguage.
// A case with a single text gives its English alone.
TEST(JournalMessages, AreInTheTextsLanguage) {
  const JournalFaults faults;
  // Joining an empty name leaves the separator at the end, so a file name can be added directly to
  // this text.
  const std::string at = (faults.path() / "").string();
  const std::string test1 = measuredLine(1, kDate, measuredTest());
  const std::string test2 = measuredLine(2, kDate, measuredTest());
  // Seventeen lists within one another, one more than the 16 the message gives as the limit.
  const std::string deep = std::string(17, '[') + std::string(17, ']');
  const std::string typed =
      R"("typed":{"diameter":"200","radius":"2000","zonesAnswer":"n","readings":[]})";
  // Stops after a comma with the object still open: each case adds its own members and the closing
  // brace.
  const std::string head = R"({"format":1,"kind":"test","test":1,"date":"d","version":"v",)";
  Measurement decreasing = measuredTest();
  // The third edge, 50, is below the second, 60, so the message has to point at value 3.
  decreasing.zonesMm = {0, 60, 50};
  const std::string twoTests = faults.file("two.jsonl", test1 + "\n" + test2 + "\n");
  // No file is written under this name, so the reader has no test to offer and noTest(5) says that
  // the journal holds none.
  const std::string noJournal = at + "none.jsonl";
  // 16 << 20 is 16777216 bytes; the one space more puts the file just past the 16 MB limit.
  const std::string large = faults.file("huge.json", std::string((16 << 20) + 1, ' '));
  // Nothing writes to this pipe, so a plain blocking open for reading would wait for ever. The
  // refusal has to come without such a wait, both for the reader and for the append.
  const std::string fifo = at + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto draft = [](const std::string& path) {
    return messageOf<JournalError>([path] { readDraft(path); });
  };
  // Catches std::exception and not JournalError alone, because an append can also fail with a file
  // system or system error, whose text is translated too.
  const auto append = [](const std::string& path) {
    return messageOf<std::exception>(
        [path] { appendToJournal(path, [](int) { return std::string("{}"); }); });
  };
  expectInEachLanguage({
      {"not JSON", faults.refused("a.jsonl", {"not json"}), at + "a.jsonl:1: not JSON",
       at + "a.jsonl:1: pas du JSON"},
      {"a list", faults.refused("b.jsonl", {"[1]"}), at + "b.jsonl:1: not a JSON object"},
      {"no format", faults.refused("c.jsonl", {R"({"kind":"test"})"}),
       at + "c.jsonl:1: format is missing", at + "c.jsonl:1: format manque"},
      {"a text format", faults.refused("d.jsonl", {R"({"format":"1"})"}),
       at + "d.jsonl:1: format is \"1\", not a number"},
      {"a list format", faults.refused("d2.jsonl", {R"({"format":[1]})"}),
       at + "d2.jsonl:1: format is a list, not a number",
       at + "d2.jsonl:1: format vaut une liste, pas un nombre"},
      {"a later format", faults.refused("e.jsonl", {R"({"format":99})"}),
       at + "e.jsonl:1: an entry of format 99, which this version of couteau does not know",
       at + "e.jsonl:1: une entrée au format 99, que cette version de couteau ne connaît pas"},
      {"an unknown kind", faults.refused("f.jsonl", {R"({"format":1,"kind":"x","test":1})"}),
       at + "f.jsonl:1: an entry of the unknown kind \"x\""},
      {"test 0", faults.refused("g.jsonl", {R"({"format":1,"kind":"test","test":0})"}),
       at + "g.jsonl:1: test is not a number from 1 to 1000000000",
       at + "g.jsonl:1: test n'est pas un nombre de 1 à 1000000000"},
      {"nested too deep", faults.refused("h.jsonl", {deep}),
       at + "h.jsonl:1: lists or objects nested deeper than 16"},
      {"two kinds of test",
       faults.refused("i.jsonl", {head + R"("measurement":{},)" + typed + "}"}),
       at + "i.jsonl:1: measurement beside typed: a test is of one kind"},
      {"a measured test at fault", faults.refused("j.jsonl", {measuredLine(1, kDate, decreasing)}),
       at + "j.jsonl:1: measurement: edges: does not increase from the centre outwards (value 3)",
       at + "j.jsonl:1: measurement : edges : ne croît pas du centre vers le bord (valeur 3)"},
      {"a record not an object", faults.refused("k.jsonl", {head + typed + R"(,"record":[]})"}),
       at + "k.jsonl:1: record: the record is not an object",
       at + "k.jsonl:1: record : l'enregistrement n'est pas un objet"},
      {"typed not an object", faults.refused("l.jsonl", {head + R"("typed":1})"}),
       at + "l.jsonl:1: typed is not an object"},
      {"readings not texts",
       faults.refused("m.jsonl",
                      {head + R"("typed":{"diameter":"2","radius":"2","zonesAnswer":"n",)" +
                       R"("readings":[1]}})"}),
       at + "m.jsonl:1: readings is not a list of texts"},
      {"a reference not a text",
       faults.refused("n.jsonl", {R"({"format":1,"kind":"clientRef","test":1,"clientRef":3})"}),
       at + "n.jsonl:1: clientRef is not a text"},
      {"a test out of order", faults.warned("o.jsonl", test2 + "\n" + test1 + "\n"),
       at + "o.jsonl:2: test 1 comes after a later one: skipped\n",
       at + "o.jsonl:2: le test 1 vient après un test plus récent : ignoré\n"},
      {"a last line cut short", faults.warned("p.jsonl", test1 + "\n" + R"({"format":1,"ki)"),
       at + "p.jsonl:2: an entry cut short by a crash or a full disk: skipped\n",
       at + "p.jsonl:2: une entrée tronquée par un plantage ou un disque plein : ignorée\n"},
      {"a journal that is a folder", JournalFaults::refusal(faults.path().string()),
       faults.path().string() + ": a folder, not a regular file",
       faults.path().string() + ": un dossier, pas un fichier ordinaire"},
      {"a journal that is a pipe", JournalFaults::refusal(fifo),
       fifo + ": a pipe, not a regular file"},
      {"no test in no journal",
       [noJournal] { return std::string(JournalReader(noJournal).noTest(5).what()); },
       noJournal + ": no test 5 (the journal holds no test)",
       noJournal + ": pas de test 5 (le journal ne contient aucun test)"},
      {"no such test", [twoTests] { return std::string(JournalReader(twoTests).noTest(5).what()); },
       twoTests + ": no test 5 (its tests are numbered 1 to 2)",
       twoTests + ": pas de test 5 (ses tests sont numérotés de 1 à 2)"},
      {"a draft too large", draft(large), large + ": larger than 16 MB, too large to be read",
       large + ": plus de 16 Mo, trop volumineux pour être lu"},
      {"a draft cut short", draft(faults.file("q.json", R"({"format":1,"mirrorVal)")),
       place(at + "q.json") + "cut short"},
      {"a draft neither true nor false",
       draft(faults.file("r.json", R"({"format":1,"mirrorValidated":"yes","typed":{}})")),
       place(at + "r.json") + "mirrorValidated is not true or false",
       place(at + "r.json") + "mirrorValidated ne vaut ni true ni false"},
      {"a draft validated early",
       draft(faults.file(
           "s.json",
           R"({"format":1,"mirrorValidated":true,"typed":{"diameter":"2","readings":[]}})")),
       place(at + "s.json") + "mirrorValidated is true before the zones answer was accepted"},
      {"an append to a test file", append(faults.file("t.toml", "diameter = 200\n")),
       at + "t.toml: not a journal (its first line is no journal entry)",
       at + "t.toml: pas un journal (sa première ligne n'est pas une entrée de journal)"},
      {"an append to a pipe", append(fifo), fifo + " (not a regular file): Invalid argument",
       fifo + " (pas un fichier ordinaire): Argument invalide"},
      {"a journal in a file's place", append(twoTests + "/journal/journal.jsonl"),
       "filesystem error: cannot create directories: Not a directory [" + twoTests + "/journal]",
       "erreur du système de fichiers : impossible de créer les dossiers : N'est pas un dossier [" +
           twoTests + "/journal]"},
  });
}

}  // namespace
}  // namespace couteau
