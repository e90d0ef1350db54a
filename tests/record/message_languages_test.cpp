/*
 * Provokes faults in test files, JSON, dates, output paths and modules, and holds the resulting
 * messages to their exact wording in English and, where a case gives it, in French. Each helper
 * turns a faulty input into a function without arguments, so the message is made when that
 * function is called and not while the table of cases is being built. The tables go to
 * expectInEachLanguage, which takes a name, that function and the expected texts for each case.
 * The last test stands apart: it sets no language and compares the error texts and codes with the
 * system's own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "date_source.h"
#include "measurement.h"
#include "measurement_json.h"
#include "measurement_toml.h"
#include "message_languages.h"
#include "mirror_record.h"
#include "module.h"
#include "record_json.h"
#include "replacement_file.h"
#include "system_errors.h"
#include "temp_folder.h"

namespace couteau {
namespace {

using testing::expectInEachLanguage;
using testing::MessageCase;
using testing::messageOf;

// Each of these constants is exactly one line of TOML, newline included. The line numbers in the
// expected messages follow from the order in which they are joined, so a constant that grew to two
// lines would shift them.
const std::string kDiameter = "diameter = 200\n";
const std::string kRadius = "radius = 2000\n";
// Three edges bound two zones, 0 to 50 and 50 to 100, and the last edge lies exactly at half the
// diameter of 200.
const std::string kEdges = "edges = [0, 50, 100]\n";
// Two series of two readings, one reading for each zone of kEdges. A case that changes the number
// of zones or readings has to keep the two in step, unless the mismatch is its subject.
const std::string kReadings = "readings = [[1.0, 2.0], [1.1, 2.1]]\n";

// The message of the test file's text, named mirror.toml.
std::function<std::string()> tomlFault(const std::string& text) {
  // The text is captured by copy because the returned function outlives the argument, which is
  // usually a temporary joined from the constants above.
  return messageOf<MeasurementFileError>([text] { measurementFromToml(text, "mirror.toml"); });
}

// The file is read when the returned function is called, not here. What the path should lead to,
// or its absence, must therefore still hold while the cases run.
std::function<std::string()> fileFault(const std::string& path) {
  return messageOf<MeasurementFileError>([path] { readMeasurementFile(path); });
}

// Binary mode keeps the bytes as given, which matters for the truncated module and for the exact
// size of the oversized file. The stream is a temporary, so it is flushed and closed before the
// function returns.
void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

TEST(TestFileMessages, AreInTheTextsLanguage) {
  const testing::TempFolder folder;
  const std::string tooLarge = (folder.path() / "huge.toml").string();
  // One byte over the limit is the smallest file that must be refused. Filled with '#', it is a
  // single long TOML comment, so its syntax gives no cause for complaint.
  writeFile(tooLarge, std::string(kLargestTestFileBytes + 1, '#'));
  // This path is never created; the "no file" case depends on that.
  const std::string absent = (folder.path() / "absent.toml").string();
  const std::string base = kDiameter + kRadius + kEdges + kReadings;
  expectInEachLanguage({
      {"not TOML", tomlFault("diameter = \n"),
       "mirror.toml:1: not TOML: Error while parsing key-value pair: expected value, saw "
       "'\\n'",
       "mirror.toml:1: pas du TOML : Error while parsing key-value pair: expected value, saw "
       "'\\n'",
       true},
      {"decimal comma", tomlFault("diameter = 203,2\n"),
       "mirror.toml:1: not TOML: 203,2 has a decimal comma; write 203.2",
       "mirror.toml:1: pas du TOML : 203,2 a une virgule décimale ; écrivez 203.2"},
      {"decimal comma in an array",
       tomlFault(kDiameter + kRadius + kEdges + "readings = [[1,5, 2,1]]\n"),
       "mirror.toml:4: key readings: 1,5 has a decimal comma; write 1.5",
       "mirror.toml:4: clé readings : 1,5 a une virgule décimale ; écrivez 1.5"},
      {"a key of many parts", tomlFault(base + "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q = 1\n"),
       "mirror.toml:5: a key of more than 16 parts",
       "mirror.toml:5: une clé de plus de 16 parties"},
      {"arrays nested deep", tomlFault(base + "x = [[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]\n"),
       "mirror.toml:5: arrays or tables nested deeper than 16",
       "mirror.toml:5: des tableaux ou des tables imbriqués sur plus de 16 niveaux"},
      {"unknown key", tomlFault("colour = 1\n" + base),
       "mirror.toml:1: key colour: not a key of a test file",
       "mirror.toml:1: clé colour : pas une clé d'un fichier de test"},
      {"no diameter", tomlFault(kRadius + kEdges + kReadings),
       "mirror.toml:1: key diameter: missing: the mirror's diameter",
       "mirror.toml:1: clé diameter : manquante : le diamètre du miroir"},
      {"no radius", tomlFault(kDiameter + kEdges + kReadings),
       "mirror.toml:1: key radius: missing: the radius of curvature"},
      {"no zones", tomlFault(kDiameter + kRadius + kReadings),
       "mirror.toml:1: key edges: missing: the zones, as edges, radii or slits",
       "mirror.toml:1: clé edges : manquante : les zones, en edges, radii ou slits"},
      {"no readings", tomlFault(kDiameter + kRadius + kEdges),
       "mirror.toml:1: key readings: missing: one row per series, one reading per zone"},
      {"a text for a number", tomlFault(kDiameter + "radius = \"x\"\n" + kEdges + kReadings),
       "mirror.toml:2: key radius: a number, not a string",
       "mirror.toml:2: clé radius : un nombre attendu, pas une chaîne"},
      {"a number for a text", tomlFault(base + "note = 3\n"),
       "mirror.toml:5: key note: a string, not an integer"},
      {"no such unit", tomlFault("units = \"cm\"\n" + base),
       "mirror.toml:1: key units: \"cm\" is not \"mm\" or \"in\"",
       "mirror.toml:1: clé units : \"cm\" n'est ni \"mm\" ni \"in\""},
      {"a quoted date", tomlFault("date = \"2026-12-01\"\n" + base),
       "mirror.toml:1: key date: a TOML date or date-time (2026-12-01 or 2026-12-01T20:30:00, "
       "unquoted), not a string"},
      {"two forms of zones",
       tomlFault(kDiameter + kRadius + kEdges + "radii = [10, 20]\n" + kReadings),
       "mirror.toml:4: key radii: a second form of zones beside edges: give one of them"},
      {"zones not an array", tomlFault(kDiameter + kRadius + "edges = 3\n" + kReadings),
       "mirror.toml:3: key edges: an array, not an integer"},
      {"a slit of one edge", tomlFault(kDiameter + kRadius + "slits = [[10]]\n" + kReadings),
       "mirror.toml:3: key slits: slit 1 has 1 value, not its inner and outer edge",
       "mirror.toml:3: clé slits : la fente 1 a 1 valeur, pas son bord intérieur et son bord "
       "extérieur"},
      {"a slit of three edges",
       tomlFault(kDiameter + kRadius + "slits = [[10, 20], [30, 40, 50]]\n" + kReadings),
       "mirror.toml:3: key slits: slit 2 has 3 values, not its inner and outer edge",
       "mirror.toml:3: clé slits : la fente 2 a 3 valeurs, pas son bord intérieur et son bord "
       "extérieur"},
      {"a slit not an array", tomlFault(kDiameter + kRadius + "slits = [10]\n" + kReadings),
       "mirror.toml:3: key slits: slit 1 is an array, not an integer"},
      {"a slit's edge a text",
       tomlFault(kDiameter + kRadius + "slits = [[10, \"a\"]]\n" + kReadings),
       "mirror.toml:3: key slits: slit 1 value 2 is a number, not a string"},
      {"a series not an array", tomlFault(kDiameter + kRadius + kEdges + "readings = [1]\n"),
       "mirror.toml:4: key readings: series 1 is an array, not an integer",
       "mirror.toml:4: clé readings : la série 1 doit être un tableau, pas un entier"},
      {"a reading true", tomlFault(kDiameter + kRadius + kEdges + "readings = [[1.0, true]]\n"),
       "mirror.toml:4: key readings: series 1 value 2 is a number, not a boolean",
       "mirror.toml:4: clé readings : la valeur 2 de la série 1 doit être un nombre, pas un "
       "booléen"},
      {"an edge a text", tomlFault(kDiameter + kRadius + "edges = [0, \"x\", 100]\n" + kReadings),
       "mirror.toml:3: key edges: value 2 is a number, not a string"},
      {"a negative diameter", tomlFault("diameter = -1\n" + kRadius + kEdges + kReadings),
       "mirror.toml:1: key diameter: must be a length greater than 0",
       "mirror.toml:1: clé diameter : doit être une longueur supérieure à 0"},
      {"an infinite target", tomlFault(base + "target = inf\n"),
       "mirror.toml:5: key target: must be a finite number"},
      {"a large obstruction", tomlFault(base + "obstruction = 300\n"),
       "mirror.toml:5: key obstruction: must be 0 or more and smaller than the diameter"},
      {"edges that decrease", tomlFault(kDiameter + kRadius + "edges = [0, 60, 50]\n" + kReadings),
       "mirror.toml:3: key edges: does not increase from the centre outwards",
       "mirror.toml:3: clé edges : ne croît pas du centre vers le bord"},
      {"a pin past the rim", tomlFault(kDiameter + kRadius + "radii = [50, 150]\n" + kReadings),
       "mirror.toml:3: key radii: beyond the mirror's edge (half the diameter)"},
      {"a negative edge", tomlFault(kDiameter + kRadius + "edges = [-1, 50, 100]\n" + kReadings),
       "mirror.toml:3: key edges: an edge must be 0, or 0.1 mm or more"},
      {"an infinite edge", tomlFault(kDiameter + kRadius + "edges = [0, inf, 100]\n" + kReadings),
       "mirror.toml:3: key edges: not a finite length"},
      {"a radius of 0", tomlFault(kDiameter + kRadius + "radii = [0, 50]\n" + kReadings),
       "mirror.toml:3: key radii: a radius must be 0.1 mm or more"},
      {"one edge", tomlFault(kDiameter + kRadius + "edges = [0]\n" + kReadings),
       "mirror.toml:3: key edges: 2 to 51 edges (1 to 50 zones), not 1 value",
       "mirror.toml:3: clé edges : 2 à 51 bords (1 à 50 zones), pas 1 valeur"},
      {"no radii", tomlFault(kDiameter + kRadius + "radii = []\n" + kReadings),
       "mirror.toml:3: key radii: 1 to 50 radii, not 0 values",
       "mirror.toml:3: clé radii : 1 à 50 rayons, pas 0 valeur"},
      {"no series", tomlFault(kDiameter + kRadius + kEdges + "readings = []\n"),
       "mirror.toml:4: key readings: 1 to 100 series, not 0"},
      {"a short series",
       tomlFault(kDiameter + kRadius + kEdges + "readings = [[1.0, 2.0], [1.1]]\n"),
       "mirror.toml:4: key readings: series 2 has 1 reading, not 2 (one per zone)",
       "mirror.toml:4: clé readings : la série 2 a 1 lecture, pas 2 (une par zone)"},
      {"a long series", tomlFault(kDiameter + kRadius + kEdges + "readings = [[1.0, 2.0, 3.0]]\n"),
       "mirror.toml:4: key readings: series 1 has 3 readings, not 2 (one per zone)",
       "mirror.toml:4: clé readings : la série 1 a 3 lectures, pas 2 (une par zone)"},
      {"an infinite reading", tomlFault(kDiameter + kRadius + kEdges + "readings = [[1.0, inf]]\n"),
       "mirror.toml:4: key readings: series 1, zone 2: not a finite number or nan"},
      {"a zone never read", tomlFault(kDiameter + kRadius + kEdges + "readings = [[1.0, nan]]\n"),
       "mirror.toml:4: key readings: zone 2 is read in no series",
       "mirror.toml:4: clé readings : la zone 2 n'est lue dans aucune série"},
      {"a radius too short", tomlFault(base + "target = 1e6\n"),
       "mirror.toml:2: key radius: too short for the target conic to reach the outermost zone"},
      {"a folder", fileFault(folder.path().string()),
       folder.path().string() + ": a folder, not a test file",
       folder.path().string() + ": un dossier, pas un fichier de test"},
      {"no file", fileFault(absent), absent + ": cannot be read", absent + ": illisible"},
      {"too large", fileFault(tooLarge), tooLarge + ": larger than 1 MB, not a test file"},
  });
}

// The message of the measured test's JSON, once `change` has changed it.
std::function<std::string()> measurementFault(const std::function<void(nlohmann::json&)>& change) {
  // A consistent test to start from: three edges make two zones, and both series have two
  // readings. The fault in the message is then the one that `change` brings in.
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 50, 100};
  test.readingsMm = {{1, 2}, {1.1, 2.1}};
  // The JSON comes from the program's own writer, so the cases need to name just the member they
  // alter.
  nlohmann::json json = measurementJson(test);
  change(json);
  // The change has already been made once, above; only the reading is repeated with each call, on
  // a captured copy of the altered JSON.
  return messageOf<MeasurementJsonError>([json] { measurementFromJson(json); });
}

// Starts from a default record, written as text and parsed back into a tree that `change` can
// edit. As in measurementFault, the edit happens at once and the reading when the returned
// function is called.
std::function<std::string()> recordFault(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json json = nlohmann::json::parse(recordJson(MirrorTest{}));
  change(json);
  return messageOf<RecordJsonError>([json] { recordFromJson(json); });
}

// These messages name a member instead of a file and line. Faults in the values themselves are
// named as in a test file, "edges" and "readings", not by the members zonesMm and readingsMm. The
// diameter of 1e40 is a valid JSON number and fits a double, but exceeds the largest float, about
// 3.4e38.
TEST(JsonMessages, AreInTheTextsLanguage) {
  expectInEachLanguage({
      {"a measured test not an object", measurementFault([](auto& json) {
         // The braces make a JSON array, since the elements are not pairs that begin with a
         // string; such pairs would make an object.
         json = {1, 2};
       }),
       "the measured test is not an object", "le test mesuré n'est pas un objet"},
      {"no unit", measurementFault([](auto& json) { json.erase("units"); }), "units is missing",
       "units manque"},
      {"a text diameter", measurementFault([](auto& json) { json["diameterMm"] = "x"; }),
       "diameterMm: not a number", "diameterMm : pas un nombre"},
      {"a number note", measurementFault([](auto& json) { json["note"] = 3; }), "note: not a text"},
      {"no such gauge", measurementFault([](auto& json) { json["gauge"] = "up"; }),
       "gauge: \"up\" is none of its names", "gauge : \"up\" n'est aucun de ses noms"},
      {"zones not a list", measurementFault([](auto& json) { json["zonesMm"] = 3; }),
       "zonesMm: not a list"},
      {"readings not a list", measurementFault([](auto& json) { json["readingsMm"] = 3; }),
       "readingsMm: not a list"},
      {"an unknown member", measurementFault([](auto& json) { json["colour"] = 1; }),
       "\"colour\": not a member of a measured test"},
      {"edges that decrease", measurementFault([](auto& json) {
         // The message counts values from 1: 50 is the third, and the first that is not greater
         // than the one before it.
         json["zonesMm"] = {0, 60, 50};
       }),
       "edges: does not increase from the centre outwards (value 3)",
       "edges : ne croît pas du centre vers le bord (valeur 3)"},
      {"a zone never read", measurementFault([](auto& json) {
         // One series whose second reading is null. JSON has no NaN, so null stands for a reading
         // not taken, as nan does in a test file; with no other series, zone 2 is left unread.
         json["readingsMm"] = {{1.0, nullptr}};
       }),
       "readings: zone 2 is read in no series"},
      {"a record not an object", recordFault([](auto& json) { json = 1; }),
       "the record is not an object"},
      {"no radius", recordFault([](auto& json) { json.erase("radius"); }), "radius is missing"},
      {"a text diameter", recordFault([](auto& json) { json["diameter"] = "x"; }),
       "diameter: not a number", "diameter : pas un nombre"},
      {"a diameter too large", recordFault([](auto& json) { json["diameter"] = 1e40; }),
       "diameter: a number too large for a float"},
      {"a number reference", recordFault([](auto& json) { json["clientRef"] = 1; }),
       "clientRef: not a text"},
      {"a table not an object", recordFault([](auto& json) { json["zoneTable"] = 1; }),
       "zoneTable: not an object"},
      {"a short column", recordFault([](auto& json) { json["zoneTable"]["md1"] = {1}; }),
       "zoneTable: md1: not a list of 7", "zoneTable : md1 : pas une liste de 7"},
  });
}

// Why the screens cannot show the test once `change` has changed it.
std::function<std::string()> misfit(const std::function<void(Measurement&)>& change) {
  // Two zones that start at the centre and two series without gaps or negative values, which is
  // what the cases below then break.
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 50, 100};
  test.readingsMm = {{1, 2}, {1.1, 2.1}};
  change(test);
  // When there is no misfit, value_or supplies a text that matches no expected message. The case
  // then fails with a readable comparison instead of touching an empty result.
  return [test] { return screensMisfit(test).value_or("no misfit"); };
}

// The unread zone shows that the screens ask for more than the file format does: zone 1 is NaN in
// the second series but read in the first, which is enough for a test file, while the screens need
// it in both. A conic of 0 is a sphere; a paraboloid has -1.
TEST(ScreensMisfits, AreInTheTextsLanguage) {
  expectInEachLanguage({
      {"radii", misfit([](Measurement& test) { test.zoneForm = ZoneForm::Radii; }),
       "its zones are given by their radii, not by a mask's edges"},
      {"slits", misfit([](Measurement& test) { test.zoneForm = ZoneForm::Slits; }),
       "its zones are slits, not a mask's contiguous edges"},
      {"off centre", misfit([](Measurement& test) {
         // The edges still increase and still make two zones, so only the starting point differs.
         test.zonesMm = {10, 50, 100};
       }),
       "its zones do not start at the centre"},
      {"seven zones", misfit([](Measurement& test) {
         // Eight edges make seven zones, one more than the screens hold. The readings are replaced
         // as well, seven to a series, so that the number of zones is the only thing out of place.
         test.zonesMm = {0, 10, 20, 30, 40, 50, 60, 70};
         test.readingsMm = {std::vector<double>(7, 1.0), std::vector<double>(7, 1.0)};
       }),
       "it has 7 zones, the screens 1 to 6", "il a 7 zones, les écrans 1 à 6"},
      {"one series", misfit([](Measurement& test) { test.readingsMm.pop_back(); }),
       "it has 1 series, the screens two", "il a 1 série, les écrans deux"},
      {"three series", misfit([](Measurement& test) {
         // The added series has one reading per zone like the others, which leaves the count of
         // series as the sole misfit.
         test.readingsMm.push_back({1, 2});
       }),
       "it has 3 series, the screens two", "il a 3 séries, les écrans deux"},
      {"a zone not read", misfit([](Measurement& test) { test.readingsMm[1][0] = NAN; }),
       "a zone is not read in both series"},
      {"a negative reading", misfit([](Measurement& test) { test.readingsMm[1][0] = -1; }),
       "it has a negative reading, the screens none"},
      {"inches", misfit([](Measurement& test) { test.unit = LengthUnit::Inch; }),
       "it is in inches, the screens in millimetres"},
      {"a moving source", misfit([](Measurement& test) { test.source = Source::Moving; }),
       "its source moves with the knife, the screens' stays fixed"},
      {"an inward gauge", misfit([](Measurement& test) { test.gauge = Gauge::Inward; }),
       "its gauge reads inward, the screens' outward"},
      {"a sphere", misfit([](Measurement& test) { test.targetConic = 0; }),
       "it aims at another conic than the screens' paraboloid"},
  });
}

// The three cases fail at successive stages. 2026-12-31 has its parts in the wrong order,
// 13-01-2026 has the right form but no such month, and 02-29-2027 has a real month but a day too
// many, as 2027 is not a leap year.
TEST(DateMessages, AreInTheTextsLanguage) {
  // The inner lambda copies the date, because the reference parameter is gone by the time the
  // check runs.
  const auto problem = [](const std::string& date) { return [date] { return dateProblem(date); }; };
  expectInEachLanguage({
      {"not the form", problem("2026-12-31"),
       "not a date of the form MM-DD-YYYY (for example 12-31-2026)",
       "pas une date de la forme MM-DD-YYYY (par exemple 12-31-2026)"},
      {"month 13", problem("13-01-2026"), "the date does not exist: there is no month 13",
       "la date n'existe pas : il n'y a pas de mois 13"},
      {"February 29th", problem("02-29-2027"),
       "the date does not exist: month 02 of 2027 has 28 days",
       "la date n'existe pas : le mois 02 de 2027 a 28 jours"},
  });
}

// The checks look at the disk when the cases run, so the files they need are put in place first.
// Where the fault lies in the parent of an output path, the message names that parent and not the
// output itself.
TEST(FileMessages, AreInTheTextsLanguage) {
  const testing::TempFolder folder;
  const std::filesystem::path& here = folder.path();
  writeFile(here / "plain.txt", "not a program\n");
  // The first bytes are a proper ELF identification, so the check gets past "not an ELF file" and
  // reaches the length. The size of 10 is passed explicitly because the text contains zero bytes,
  // at which a plain C string would end. The literal is split after \x7f because a hex escape
  // takes in every hex digit that follows, and the E of ELF is one.
  writeFile(here / "short.so", std::string("\x7f"
                                           "ELF\x02\x01\x01\0\0\0",
                                           10));
  // An assertion rather than an expectation: without the pipe, the case that relies on it would
  // meet an absent file and fail with a misleading message.
  ASSERT_EQ(::mkfifo((here / "fifo").c_str(), 0600), 0);
  // Both this lambda and the next capture the path by value, since the cases pass temporaries such
  // as here / "none" / "out.txt".
  const auto output = [](const std::filesystem::path& path, OutputKind kind) {
    return [path, kind] { return outputFileProblem(path, kind); };
  };
  const auto module = [](const std::filesystem::path& path) {
    return [path] { return moduleFileProblem(path.string()); };
  };
  expectInEachLanguage({
      {"an output in no folder", output(here / "none" / "out.txt", OutputKind::Streamed),
       "the folder " + (here / "none").string() + " does not exist",
       "le dossier " + (here / "none").string() + " n'existe pas"},
      {"an output in a file", output(here / "plain.txt" / "out.txt", OutputKind::Streamed),
       (here / "plain.txt").string() + " is not a folder"},
      {"an output that is a folder", output(here, OutputKind::Streamed), "it is a folder",
       "c'est un dossier"},
      {"a replaced output that is a pipe", output(here / "fifo", OutputKind::Replaced),
       "it is not a regular file"},
      {"a module that is a folder", module(here), "not a regular file"},
      {"a module that is text", module(here / "plain.txt"), "not an ELF file",
       "pas un fichier ELF"},
      {"a module cut short", module(here / "short.so"),
       "cut short: 10 bytes where its headers need 64",
       "tronqué : 10 octets là où ses en-têtes en demandent 64"},
      {"no module", module(here / "none.so"), "No such file or directory",
       "Aucun fichier ou dossier de ce nom"},
      {"a system error",
       [] {
         // The exception is built inside the lambda because its text is composed on construction
         // from the prefix and the category's message, and so takes the language in force at that
         // call. The std::string copies what() before the temporary exception, which owns the
         // characters, is destroyed.
         return std::string(std::system_error(EACCES, systemErrors(), "journal.jsonl").what());
       },
       "journal.jsonl: Permission denied", "journal.jsonl: Permission refusée"},
  });
}

// Covers the case of no language at all, in which the texts must be exactly those of strerror.
TEST(SystemErrors, AreTheSystemsTextsWithNoLanguageAndCompareAsTheGenericOnes) {
  const LanguageScope scope(std::nullopt);
  // Starts at 1 because 0 means no error. The range also takes in codes that Linux leaves
  // unassigned, such as 41, so the text for an unknown code is compared too.
  for (int code = 1; code < 134; ++code) {
    // Adds the code to any failure message; without it, a failure in the loop would not tell which
    // code caused it.
    SCOPED_TRACE(code);
    // strerror's text is copied first: an unknown code's is freed by the next call.
    const std::string system = std::strerror(code);
    EXPECT_EQ(systemErrorText(code), system);
    // A category of its own does not equal the generic one by default: the standard comparison
    // maps a code to a condition in the same category. This checks that systemErrors() maps its
    // codes to the generic conditions.
    EXPECT_EQ(std::error_code(code, systemErrors()),
              std::error_condition(code, std::generic_category()));
  }
  // The same rule in the form callers would write: std::errc converts to a generic condition, so a
  // test for a full disk also works on codes of this category.
  EXPECT_EQ(std::error_code(ENOSPC, systemErrors()), std::errc::no_space_on_device);
}

}  // namespace
}  // namespace couteau
