/*
 * Checks that parse errors and help pages come out in the language in force, French or none, and
 * that no label of the other language is left in a help page. A LanguageScope opened around the
 * calls under test sets the language that parseErrorMessage, parseInvocation and usageText write
 * in, so those calls must run while their scope lives. The expected texts stand in two tables of
 * cases, and the help is built from a command made here for the purpose. The French cases need a
 * French catalogue in localeFolder().
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_line_texts.h"
#include "language.h"

namespace couteau {
namespace {

// A missing catalogue is reported here by a check that does not stop the test, so the caller goes
// on with no language and its French expectations fail as well.
std::optional<Language> french() {
  std::optional<Language> language = chooseLanguage({"fr"}, localeFolder());
  EXPECT_TRUE(language) << "no French catalogue in " << localeFolder();
  return language;
}

// Each form of CLI11's messages the program's options raise, in French, and any other as
// CLI11 writes it; with no language, every one as CLI11 writes it.
TEST(CommandLineLanguages, CliErrorsInTheTextsLanguage) {
  struct Case {
    CLI::ParseError error;
    std::string french;  // empty: as CLI11 writes it
  };
  // The count picks the wording: one missing value reads "sa valeur FILE", two read "2 valeurs R".
  const Case cases[] = {
      {CLI::RequiredError("--diameter"), "--diameter est obligatoire"},
      {CLI::RequiredError("FILE"), "FILE est obligatoire"},
      {CLI::ArgumentMismatch::TypedAtLeast("--keys", 1, "FILE"),
       "--keys : il manque sa valeur FILE"},
      {CLI::ArgumentMismatch::TypedAtLeast("--radii", 2, "R"), "--radii : il manque 2 valeurs R"},
      {CLI::ArgumentMismatch::TypedAtLeast("--date", 1, "MM-DD-YYYY"),
       "--date : il manque sa valeur MM-DD-YYYY"},
      {CLI::ArgumentMismatch::FlagOverride("window"), "l'option window ne prend pas de valeur"},
      // Forms the program's options do not raise, and a form's text that is not its error's.
      {CLI::RequiredError::Subcommand(1), ""},
      {CLI::RequiredError::Option(1, 1, 0, "--a, --b"), ""},
      {CLI::ArgumentMismatch::AtMost("--load", 1, 2), ""},
      {CLI::ValidationError("--size", "not a size"), ""},
      {CLI::ConversionError("--size is required"), ""},
      {CLI::ExtrasError({"a", "b"}), ""},
  };
  const std::optional<Language> language = french();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.what());
    {
      // The braces end this scope before the French one below begins, so the two do not nest.
      const LanguageScope none(std::nullopt);
      EXPECT_EQ(parseErrorMessage(c.error), c.error.what());
    }
    const LanguageScope scope(language);
    EXPECT_EQ(parseErrorMessage(c.error), c.french.empty() ? c.error.what() : c.french);
  }
}

// A command whose options show every label of the help: a value of CLI11's own kind, an
// argument that must be given.
const Subcommand kCommands[] = {
    {"first", "the first command",
     [](CLI::App& command) -> std::function<int()> {
       auto values = std::make_shared<std::pair<std::string, int>>();
       command.add_option("--name", values->first, "a name");
       command.add_option("--count", values->second, "a count");
       command.add_option("NUMBER", values->second, "a number")->required();
       return [] { return 0; };
     }},
};

TEST(CommandLineLanguages, HelpInTheTextsLanguage) {
  struct Case {
    std::optional<Language> language;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  };
  // In the French row the blank in "TEXT " matters: "TEXTE " contains "TEXT" but not "TEXT ", so
  // only a label left in English is caught.
  const Case cases[] = {
      {std::nullopt,
       {"Usage: couteau first [OPTIONS] NUMBER\n", "\nPositionals:\n  NUMBER INT REQUIRED ",
        "\nOptions:\n  -h, --help                  show these options and stop\n",
        "\n  --name TEXT ", "\n  --count INT "},
       {"Utilisation", "OBLIGATOIRE"}},
      {french(),
       {"Utilisation : couteau first [OPTIONS] NUMBER\n",
        "\nArguments :\n  NUMBER ENTIER OBLIGATOIRE ",
        "\nOptions :\n  -h, --help                  montre ces options et s'arrête\n",
        "\n  --name TEXTE ", "\n  --count ENTIER "},
       {"Usage", "Positionals", "REQUIRED", "TEXT ", "INT ", "show"}},
  };
  for (const Case& c : cases) {
    const LanguageScope scope(c.language);
    const std::string help =
        parseInvocation(std::vector<std::string_view>{"first", "--help"}, kCommands).help;
    const std::string programHelp = usageText(kCommands);
    for (const std::string& text : c.shown) {
      EXPECT_NE(help.find(text), std::string::npos) << text << " not in\n" << help;
    }
    // The absent labels are looked for in the program's help too; the shown ones are not, as they
    // include the usage line and the options of the command itself.
    for (const std::string& text : c.notShown) {
      EXPECT_EQ(help.find(text), std::string::npos) << text << " in\n" << help;
      EXPECT_EQ(programHelp.find(text), std::string::npos) << text << " in\n" << programHelp;
    }
    const std::string commands =
        c.language ? "\nCommandes :\n  first " : "\nSubcommands:\n  first ";
    EXPECT_NE(programHelp.find(commands), std::string::npos) << programHelp;
    try {
      // NUMBER is required and not given here, so a return from the parse is itself the failure.
      parseInvocation(std::vector<std::string_view>{"first"}, kCommands);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      EXPECT_STREQ(error.what(), c.language ? "NUMBER est obligatoire" : "NUMBER is required");
    }
  }
}

}  // namespace
}  // namespace couteau
