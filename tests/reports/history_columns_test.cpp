#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "history_report.h"
#include "journal_entry.h"
#include "language.h"
#include "pins_in_inches.h"
#include "temp_folder.h"
#include "text_columns.h"

namespace couteau {
namespace {

TEST(HistoryColumns, AreTheColumnsATextTakesOnATerminal) {
  const std::vector<std::pair<std::string, std::size_t>> cases{
      {"", 0},
      {"Ref. 12", 7},
      {"Réf. côté", 9},        // é and ô each one character
      {"e\u0301te\u0301", 3},  // e and a combining acute accent: one column
      {"鏡の研磨", 8},         // wide characters, two columns each
      {"…", 1},
      {"\xff", 1},  // a byte that is no UTF-8 still takes its column
  };
  for (const auto& [text, columns] : cases) {
    EXPECT_EQ(displayWidth(text), columns) << text;
  }
}

// A language whose headings and source words are longer than the French ones, compiled by
// msgfmt as the build compiles the catalogues.
Language longWords(const testing::TempFolder& folder) {
  const std::filesystem::path messages = folder.path() / "xx" / "LC_MESSAGES";
  std::filesystem::create_directories(messages);
  const std::filesystem::path po = folder.path() / "xx.po";
  std::ofstream(po) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                       "msgid \"Réf. client\"\nmsgstr \"Référence du client, longue\"\n"
                       "msgid \"Séries\"\nmsgstr \"Séries lues\"\n"
                       "msgid \"Strehl\"\nmsgstr \"Rapport de Strehl\"\n"
                       "msgid \"mobile\"\nmsgstr \"en mouvement\"\n";
  const std::string command =
      "msgfmt -o '" + (messages / "couteau.mo").string() + "' '" + po.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::optional<Language> language = chooseLanguage({"xx"}, folder.path());
  EXPECT_TRUE(language.has_value());
  return std::move(*language);
}

// A longer heading widens its column and pushes those after it; the figures keep theirs, and
// a reference is cut to the wider column.
TEST(HistoryColumns, AreAsWideAsTheirHeadings) {
  const testing::TempFolder folder;
  const LanguageScope scope(longWords(folder));
  JournalTest test;
  test.number = 2;
  test.measured = testing::pinsInInches();
  test.measured->reference = "séance 2, après le polissage de la zone 3";
  test.date = test.measured->date;
  const std::string table = historyText(std::span(&test, 1), HistoryFormat::Table);
  EXPECT_EQ(
      table,
      "  N°  Date et heure      Diamètre    Rayon  Zones  Parabole  Précision       "
      "RMS (nm)  Rapport de Strehl  Correction (%)  Référence du client, longue  Séries lues  "
      "Source        Cible\n"
      "   2  2026-12-01            203.2   1625.6      3         -  -               "
      "  505.15             0.0229            -7.9  séance 2, après le polissage…          3  "
      "en mouvement  -1.1\n");
}

}  // namespace
}  // namespace couteau
