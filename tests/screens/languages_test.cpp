#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cp437.h"
#include "headless_run.h"
#include "language.h"
#include "png_pixels.h"

namespace couteau {
namespace {

// The copies a run must give, made by the program itself from the folder's key files, as
//   couteau --keys walk.keys --screens walk --printer txt:walk/paper.txt --date 12-31-2026
//   couteau --keys walk.keys --printer walk/printer.bin --date 12-31-2026
//   couteau --keys fault.keys --screens fault --printer /nonexistent/lp --date 12-31-2026
// with LANGUAGE set to the folder's language; the French ones were made before the program
// had languages, and stand for the screens as they are with no language chosen. The walk goes
// through every screen: typed zones, a line refused, the validation refused, then the worked
// example with the default zones, printed, viewed again, and a new mirror; the fault walk
// prints to no printer.
const std::filesystem::path kGoldens = COUTEAU_SCREEN_GOLDENS;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "no " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The paper as the text printer writes it: each line the paper has moved past, then the last
// one when something stands on it.
std::string paperText(const Paper& paper) {
  std::string text;
  const std::vector<std::string>& lines = paper.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size() || !lines[i].empty()) {
      text += utf8(lines[i]) + "\n";
    }
  }
  return text;
}

// Where two pictures differ: how many pixels, and the first.
std::string pictureDifference(const std::vector<std::uint8_t>& expected,
                              const std::vector<std::uint8_t>& actual) {
  std::size_t count = 0;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (expected[i] != actual[i]) {
      ++count;
      first = first.value_or(i);
    }
  }
  std::ostringstream text;
  text << count << " pixels differ";
  if (first) {
    text << ", the first at x = " << *first % Display::kWidth
         << ", y = " << *first / Display::kWidth;
  }
  return text.str();
}

struct Case {
  const char* name;
  const char* language;  // the catalogue; none: no language chosen
  const char* goldens;   // the folder of kGoldens
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class Languages : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().language != nullptr) {
      language_ = chooseLanguage({GetParam().language}, localeFolder());
      ASSERT_TRUE(language_) << "no catalogue " << GetParam().language << " in " << localeFolder();
    }
  }

  // The walk of the key file of the language's folder, against the copies of its folder.
  void walk(const std::string& name, testing::HeadlessRun& run) {
    const std::filesystem::path folder = kGoldens / GetParam().goldens;
    {
      const LanguageScope scope(language_);
      testing::runHeadless(run, fileText(folder / (name + ".keys")));
    }
    const std::filesystem::path copies = folder / name;
    std::size_t count = 0;
    while (std::filesystem::exists(copies / screenName(count + 1, ".txt"))) {
      ++count;
    }
    ASSERT_EQ(run.screens.size(), count) << "screens in " << copies;
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(copies / screenName(i + 1, ""));
      EXPECT_EQ(run.screens[i].text(), fileText(copies / screenName(i + 1, ".txt")));
      const std::optional<std::vector<std::uint8_t>> picture =
          testing::pngPixels(fileText(copies / screenName(i + 1, ".png")));
      ASSERT_TRUE(picture) << "not a picture the screen dumper writes";
      const std::vector<std::uint8_t> shown = testing::displayPixels(run.screens[i]);
      EXPECT_TRUE(*picture == shown) << pictureDifference(*picture, shown);
    }
  }

 private:
  static std::string screenName(std::size_t number, const char* extension) {
    std::string name = std::to_string(number);
    return std::string(3 - std::min<std::size_t>(3, name.size()), '0') + name + extension;
  }

  std::optional<Language> language_;
};

TEST_P(Languages, EveryScreenAndThePaperAreTheCopiesOfTheLanguage) {
  testing::HeadlessRun run;
  walk("walk", run);
  const std::filesystem::path copies = kGoldens / GetParam().goldens / "walk";
  EXPECT_EQ(std::string(run.printer.bytes.begin(), run.printer.bytes.end()),
            fileText(copies / "printer.bin"));
  EXPECT_EQ(paperText(run.printer.paper), fileText(copies / "paper.txt"));
}

TEST_P(Languages, APrinterFaultIsToldInTheLanguage) {
  testing::HeadlessRun run;
  run.printer.failAt(0, PrinterFault::NotAvailable);
  walk("fault", run);
  EXPECT_TRUE(run.printer.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(,
                         Languages,
                         ::testing::Values(Case{"none", nullptr, "fr"},
                                           Case{"french", "fr", "fr"},
                                           Case{"english", "en", "en"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Each answer of the screens and the menus in each language: the language's own, the French
// one in every language, and no other.
TEST(LanguageAnswers, AreTheLanguagesAndTheFrenchOnes) {
  const std::string worked(testing::kWorkedExample);
  struct AnswerCase {
    const char* language;
    std::string keys;
    const char* shown;  // on the screen the keys leave
  };
  const AnswerCase cases[] = {
      {nullptr, "200\n2000\ny\n", "VALIDATION o/n ?"},
      {nullptr, "200\n2000\nOUI\n", "Nombre de zones"},
      {"en", "200\n2000\ny\n", "Number of zones"},
      {"en", "200\n2000\nYES\n", "Number of zones"},
      {"en", "200\n2000\noui\n", "Number of zones"},
      {"en", "200\n2000\nYes\n", "VALIDATION y/n ?"},
      {nullptr, "200\n2000\n\ny", "VALIDATION o/n ?"},
      {"en", "200\n2000\n\nY", "Readings of the Foucault test"},
      {"en", "200\n2000\n\nO", "Readings of the Foucault test"},
      {"en", "200\n2000\n\nn", "Optical diameter in mm..:                       "},
      {nullptr, worked + "P", "I>mprimer et visualiser"},
      {"en", worked + "P", "Client ref:"},
      {"en", worked + "i", "Client ref:"},
      {"en", worked + "v", "│   Zones  │     1    │"},
      {"en", worked + "r", "Zone 1:          "},
      {nullptr, worked + "Vab" + "p", "I>mprimer le bulletin"},
      {"en", worked + "Vab" + "p", "Client ref:"},
      {"en", worked + "Vab" + "I", "Client ref:"},
      {"en", worked + "Vab" + "R", "Optical diameter in mm..:                       "},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.language == nullptr ? "no language" : c.language) + ", keys " +
                 c.keys);
    const LanguageScope scope(c.language == nullptr ? std::nullopt
                                                    : chooseLanguage({c.language}, localeFolder()));
    testing::HeadlessRun run;
    testing::runHeadless(run, c.keys);
    EXPECT_NE(run.last().text().find(c.shown), std::string::npos) << run.last().text();
  }
}

// The zones answer as the journal keeps it: a yes of the language alone as the French one, so
// that a run in any language replays it as it was meant.
TEST(LanguageAnswers, AYesOfTheLanguageAloneIsKeptAsTheFrenchOne) {
  struct ZonesAnswerLog : NoTestLog {
    std::vector<std::string> answers;
    void fieldAccepted(TypedField field, const std::string& text) override {
      if (field == TypedField::ZonesAnswer) {
        answers.push_back(text);
      }
    }
  };
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en", "yes", "o"},   {"en", " Y", "o"}, {"en", "OUI", "OUI"},    {"en", "o", "o"},
      {"en", "Yes", "Yes"}, {"en", "", ""},    {nullptr, "yes", "yes"}, {nullptr, "oui", "oui"},
  };
  for (const auto& [language, typed, kept] : cases) {
    SCOPED_TRACE(std::string(language == nullptr ? "no language" : language) + ", typed \"" +
                 typed + "\"");
    const LanguageScope scope(language == nullptr ? std::nullopt
                                                  : chooseLanguage({language}, localeFolder()));
    ZonesAnswerLog log;
    testing::HeadlessRun run;
    run.log = &log;
    testing::runHeadless(run, "200\n2000\n" + std::string(typed) + "\n");
    EXPECT_EQ(log.answers, std::vector<std::string>{kept});
  }
}

}  // namespace
}  // namespace couteau
