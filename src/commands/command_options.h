#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "measurement.h"
#include "paper_size.h"
#include "whole_file.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace couteau {

// The commands that read or add to the journal take `--journal FILE` alike; what it is for, in
// the texts' language, is by default "the journal to read".
void addJournalOption(CLI::App& command,
                      std::optional<std::string>& journal,
                      const std::optional<std::string>& what = std::nullopt);
// The commands that read the journal's tests take `--source fixed|moving` alike: the source
// the screens, which take none, were read with.
void addSourceOption(CLI::App& command, std::optional<std::string>& source);
// A file the command writes, `NAME FILE` in its --help beside what it holds.
CLI::Option* addFileOption(CLI::App& command,
                           const std::string& name,
                           std::optional<std::string>& file,
                           const std::string& what);
// The commands that draw a page take `--pdf FILE`, `--png FILE` and `--svg FILE` alike: what
// the PDF holds, in the texts' language, and the same page as a PNG image and as SVG.
void addPageOptions(CLI::App& command, PageFiles& files, const std::string& pdfWhat);
// The commands that analyse a test's readings take `--median` and `--drop-outliers` alike, set
// in the options the analysis is given.
void addReadingsOptions(CLI::App& command, AnalysisOptions& options);
// The commands that give a verdict take `--strehl S` alike: the Strehl of a finished mirror.
void addStrehlOption(CLI::App& command, std::optional<std::string>& strehl);
// The commands that lay out zones of equal area take `--zones N` alike.
void addZonesOption(CLI::App& command, std::optional<std::string>& zones);
// The journal named, or the user's; none without a home to find it in.
std::optional<std::filesystem::path> journalPathOf(const std::optional<std::string>& journal);

// A plain decimal number: digits with at most one point, after an optional minus sign ("12",
// "-3", "0.5", ".5", "12."); none for anything else (a blank, a unit, an exponent, "0x10").
std::optional<double> readDecimal(const std::string& text);
// The option's value read by readDecimal; throws std::invalid_argument naming the option.
double decimalOption(const std::string& option, const std::string& text);
// A whole number of digits alone that an int holds; none otherwise.
std::optional<int> readWholeNumber(const std::string& text);
// "36,66,83,100": each item read by readDecimal; throws std::invalid_argument naming the
// option and the item that is not a number.
std::vector<double> decimalListOption(const std::string& option, const std::string& text);

// `--zones N`, 1 to kMostZones; throws std::invalid_argument for another.
int zonesOption(const std::string& text);

// `--wavelength NM`, of the light a mirror is tested in: 200 to 2000 nm; throws
// std::invalid_argument for another.
double wavelengthOption(const std::string& text);

// `--strehl S`, a Strehl ratio strictly between 0 and 1; throws std::invalid_argument for
// another.
double strehlOption(const std::string& text);

// `--source fixed|moving`; throws std::invalid_argument for another.
Source sourceOption(const std::string& text);

// `--paper a4|a3|letter`; throws std::invalid_argument for another.
PaperSize paperOption(const std::string& text);

}  // namespace couteau
