/*
 * Checks how translations are read from compiled catalogues, chosen from the environment's
 * language names and put in place of the French texts. Most tests build catalogue bytes in memory
 * with moFile, pass them to MessageCatalogue::parse and look the result up directly or wrap it in
 * a Language. A LanguageScope makes that Language the current one for the free text functions,
 * which take no language argument, and its end brings back the previous one. Tests of those
 * functions therefore depend on which scope is alive when a text is asked for.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cp437.h"
#include "language.h"
#include "temp_folder.h"

namespace couteau {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// The entry with the empty text is the catalogue's header. It has to name UTF-8, or parse refuses
// the whole catalogue.
const std::pair<std::string, std::string> kUtf8Header = {
    "", "Content-Type: text/plain; charset=UTF-8\nLanguage: en\n"};

// Writes the four bytes by shifting, so the result does not depend on the machine's own byte
// order: 28 becomes 1C 00 00 00, or 00 00 00 1C when bigEndian.
void appendWord(std::string& out, std::uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    out += static_cast<char>(value >> shift & 0xFF);
  }
}

// The messages as msgfmt compiles them: the header words, the table of texts, the table of
// translations, then the strings, each followed by a NUL.
std::string moFile(const Messages& messages, bool bigEndian = false) {
  const auto count = static_cast<std::uint32_t>(messages.size());
  // The header is seven words of four bytes, so the first table starts at byte 28.
  const std::uint32_t textsAt = 28;
  // A table entry is two words, length and offset. With 2 messages the texts' table is at 28, the
  // translations' at 44 and the strings start at 60.
  const std::uint32_t translationsAt = textsAt + 8 * count;
  std::string tables;
  std::string strings;
  std::uint32_t stringAt = translationsAt + 8 * count;
  // Both calls share tables, strings and stringAt, so the translations' strings follow on from the
  // texts'. The offsets are final at once because the tables' total size is already known.
  const auto addTable = [&](bool translations) {
    for (const auto& [text, translation] : messages) {
      const std::string& s = translations ? translation : text;
      // The length leaves out the closing NUL, while stringAt below steps over it. NULs inside a
      // string, which separate plural forms, are counted.
      appendWord(tables, static_cast<std::uint32_t>(s.size()), bigEndian);
      appendWord(tables, stringAt, bigEndian);
      strings += s + '\0';
      stringAt += static_cast<std::uint32_t>(s.size() + 1);
    }
  };
  // Texts first, then translations: the header's two offsets promise this order.
  addTable(false);
  addTable(true);
  std::string mo;
  // The second word is the revision, 0; the last two say that there is no hash table.
  for (const std::uint32_t word : {0x950412deu, 0u, count, textsAt, translationsAt, 0u, 0u}) {
    appendWord(mo, word, bigEndian);
  }
  return mo + tables + strings;
}

// Puts the header in front, since a catalogue without one does not parse. The messages themselves
// must form a valid catalogue, as the result is used directly.
Language english(const Messages& messages) {
  Messages withHeader = {kUtf8Header};
  withHeader.insert(withHeader.end(), messages.begin(), messages.end());
  return Language{"en", *MessageCatalogue::parse(moFile(withHeader))};
}

TEST(MessageCatalogue, ReadsTextsContextsAndPluralsInEitherByteOrder) {
  // The texts are not in sorted order, so find may not count on it. "\x04" parts a context from
  // its text; a hex escape takes in following hex digits, so the letter after it matters when a
  // text is changed. The explicit length 10 keeps the plural, which a plain literal would lose at
  // its NUL.
  const Messages messages = {kUtf8Header,
                             {"Diamétre 1:", "Diameter 1:"},
                             {"validation\x04o", "y"},
                             {std::string("zone\0zones", 10), std::string("zone\0zones", 10)},
                             {"Accès refusé", "Accès µ"}};
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::optional<MessageCatalogue> catalogue =
        MessageCatalogue::parse(moFile(messages, bigEndian));
    ASSERT_TRUE(catalogue);
    // Five entries went in; the header is not counted as a message.
    EXPECT_EQ(catalogue->size(), 4u);
    ASSERT_NE(catalogue->find("", "Diamétre 1:"), nullptr);
    EXPECT_EQ(catalogue->find("", "Diamétre 1:")->utf8, "Diameter 1:");
    ASSERT_NE(catalogue->find("validation", "o"), nullptr);
    EXPECT_EQ(catalogue->find("validation", "o")->utf8, "y");
    // A text that has a context is found under that context alone.
    EXPECT_EQ(catalogue->find("", "o"), nullptr);
    EXPECT_EQ(catalogue->find("other", "o"), nullptr);
    ASSERT_NE(catalogue->find("", "zone"), nullptr);
    // A plural entry is looked up by its singular, and utf8 holds its first form.
    EXPECT_EQ(catalogue->find("", "zone")->utf8, "zone");
    EXPECT_EQ(catalogue->find("", "zone")->pluralForms,
              (std::vector<std::string>{"zone", "zones"}));
    EXPECT_TRUE(catalogue->find("", "Diamétre 1:")->pluralForms.empty());
    ASSERT_NE(catalogue->find("", "Accès refusé"), nullptr);
    // The code page form has one byte per character: 8A for è and E6 for µ.
    EXPECT_EQ(catalogue->find("", "Accès refusé")->cp437, "Acc\x8As \xE6");
  }
}

// A catalogue is a file like any other: a translation holding what a terminal obeys shows it, and
// keeps only its newlines as they are.
TEST(MessageCatalogue, TranslationsHoldNoControlButTheNewline) {
  const std::optional<MessageCatalogue> catalogue = MessageCatalogue::parse(
      moFile({kUtf8Header,
              {"Fichier {file}", "File\x1b]0;x\x07 {file}\nnext\u202e"},
              {std::string("zone\0zones", 10), std::string("zone\x1b[5m\0zones\xc2\x9b", 16)}}));
  ASSERT_TRUE(catalogue);
  const Translation* file = catalogue->find("", "Fichier {file}");
  ASSERT_NE(file, nullptr);
  // The escapes are plain ASCII, so the UTF-8 and the code page form come out the same. U+202E,
  // which reverses the direction of text, is made visible like the control characters.
  EXPECT_EQ(file->utf8, "File\\u001b]0;x\\u0007 {file}\nnext\\u202e");
  EXPECT_EQ(file->cp437, "File\\u001b]0;x\\u0007 {file}\nnext\\u202e");
  const Translation* zone = catalogue->find("", "zone");
  ASSERT_NE(zone, nullptr);
  // The NUL parts the forms before they are cleaned, and each form is cleaned by itself. C2 9B is
  // the UTF-8 form of the control U+009B, so looking at bytes below 0x20 would not be enough.
  EXPECT_EQ(zone->pluralForms, (std::vector<std::string>{"zone\\u001b[5m", "zones\\u009b"}));
}

TEST(MessageCatalogue, RefusesWhatIsNoCatalogueInUtf8) {
  const std::string good = moFile({kUtf8Header, {"Attente papier", "Out of paper"}});
  std::string badMagic = good;
  badMagic[0] = 'x';
  std::string laterRevision = good;
  // Bytes 4 to 7 hold the revision, low byte first, with the major number in the upper half: a 2
  // in byte 6 makes it 0x00020000, major revision 2.
  laterRevision[6] = 2;
  std::string beyondTheEnd = good;
  // 28 skips the header, 8 the first table entry, and 7 leads to the last byte of the second
  // entry, at 43.
  beyondTheEnd[28 + 8 + 7] = '\x7F';  // the high byte of the second text's offset
  std::string noNul = good;
  // The last byte of the file is the NUL of the last translation.
  noNul.back() = 'x';
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"a wrong magic number", badMagic},
      {"a later major revision", laterRevision},
      {"an offset beyond the end", beyondTheEnd},
      {"a string without its NUL", noNul},
      {"no header", moFile({{"Attente papier", "Out of paper"}})},
      {"another character set",
       moFile({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}, {"a", "b"}})},
      {"a header naming no character set", moFile({{"", "Language: en\n"}, {"a", "b"}})},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(MessageCatalogue::parse(bytes));
  }
  // The undamaged bytes must parse, or the refusals around this line would prove nothing about the
  // damage.
  ASSERT_TRUE(MessageCatalogue::parse(good));
  // Cuts the file at each length from 0 to one byte short, so the cut falls in turn within the
  // header, the tables and the strings.
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    EXPECT_FALSE(MessageCatalogue::parse(good.substr(0, length)));
  }
}

TEST(CatalogueNames, AreTheLanguagesAskedAsGettextTriesThem) {
  using Names = std::vector<std::string>;
  // Each row gives LANGUAGE, LC_ALL, LC_MESSAGES and LANG. The first of the last three that is not
  // empty sets the locale; if it is C or POSIX, no names result and LANGUAGE is ignored, while
  // C.UTF-8 lets LANGUAGE count. The names of LANGUAGE come first, then the locale's. A C in the
  // list ends it, and the locale is then not added: "en:C:fr" gives just "en". Empty and repeated
  // names are dropped.
  const std::pair<LocaleVariables, Names> cases[] = {
      {{}, {}},
      {{"", "", "", "C"}, {}},
      {{"", "", "", "POSIX"}, {}},
      {{"", "", "", "C.UTF-8"}, {}},
      {{"en", "", "", "C"}, {}},
      {{"en", "POSIX", "", "fr_FR.UTF-8"}, {}},
      {{"en", "", "", ""}, {"en"}},
      {{"en", "", "", "C.UTF-8"}, {"en"}},
      {{"", "", "", "en_US.UTF-8"}, {"en_US", "en"}},
      {{"", "", "", "fr_CA"}, {"fr_CA", "fr"}},
      {{"", "de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8"}, {"de_DE", "de"}},
      {{"", "", "fr_FR.UTF-8", "en_GB.UTF-8"}, {"fr_FR", "fr"}},
      {{"de:en_GB", "", "", "fr_FR.UTF-8"}, {"de", "en_GB", "en", "fr_FR", "fr"}},
      {{"de::en", "", "", ""}, {"de", "en"}},
      {{"en:C:fr", "", "", "fr_FR.UTF-8"}, {"en"}},
      {{"fr:fr_FR", "", "", "fr_FR.UTF-8"}, {"fr", "fr_FR"}},
      {{"", "", "", "sr_RS.UTF-8@latin"}, {"sr_RS@latin", "sr@latin", "sr_RS", "sr"}},
      {{"../../tmp/x:en", "", "", ""}, {"en"}},
      {{".hidden", "", "", ""}, {}},
  };
  // A name loses its character set but keeps its modifier, and goes from the most specific to the
  // least: sr_RS@latin, sr@latin, sr_RS, sr. As names become folder names, one with a path in it
  // or a leading dot is left out.
  for (const auto& [variables, names] : cases) {
    SCOPED_TRACE("LANGUAGE=" + variables.language + " LC_ALL=" + variables.lcAll +
                 " LC_MESSAGES=" + variables.lcMessages + " LANG=" + variables.lang);
    EXPECT_EQ(catalogueNames(variables), names);
  }
}

TEST(ChooseLanguage, TakesTheFirstNameWithACatalogueInTheFolder) {
  const testing::TempFolder folder;
  const auto install = [&](const std::string& name, const std::string& bytes) {
    const std::filesystem::path messages = folder.path() / name / "LC_MESSAGES";
    std::filesystem::create_directories(messages);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before chooseLanguage opens it.
    std::ofstream(messages / "couteau.mo", std::ios::binary) << bytes;
  };
  // Comes before "fr" in the first call below: a file that does not parse must lead on to the next
  // name, not end the search.
  install("fr_CA", "not a catalogue");
  install("fr", moFile({kUtf8Header, {"Attente papier", "Attente papier"}}));
  install("en", moFile({kUtf8Header, {"Attente papier", "Out of paper"}}));
  // Makes a folder where the catalogue file should be, which has to be passed over as well.
  std::filesystem::create_directories(folder.path() / "de" / "LC_MESSAGES" / "couteau.mo");
  // A pipe with no writer is passed over, not waited on.
  std::filesystem::create_directories(folder.path() / "it" / "LC_MESSAGES");
  ASSERT_EQ(::mkfifo((folder.path() / "it" / "LC_MESSAGES" / "couteau.mo").c_str(), 0600), 0);

  const std::optional<Language> french = chooseLanguage({"fr_CA", "fr", "en"}, folder.path());
  ASSERT_TRUE(french);
  EXPECT_EQ(french->name, "fr");
  const std::optional<Language> english = chooseLanguage({"de", "it", "en"}, folder.path());
  ASSERT_TRUE(english);
  EXPECT_EQ(english->name, "en");
  ASSERT_NE(english->catalogue.find("", "Attente papier"), nullptr);
  EXPECT_EQ(english->catalogue.find("", "Attente papier")->utf8, "Out of paper");
  // Nothing usable, no names and a missing folder alike give no language rather than an error.
  EXPECT_FALSE(chooseLanguage({"de", "it"}, folder.path()));
  EXPECT_FALSE(chooseLanguage({}, folder.path()));
  EXPECT_FALSE(chooseLanguage({"en"}, folder.path() / "missing"));
}

TEST(LanguageTexts, AreTheCataloguesInCodePage437OrTheFrenchAsWritten) {
  // A lambda, so that the texts are looked up afresh under whichever language is current at each
  // call.
  const auto shown = [] {
    return std::vector<std::string>{screenText("Diamétre 1:"), fixedText("Accès refusé"),
                                    lineText("Attente papier"), translated("Accès refusé")};
  };
  // The first three functions give code page 437 for the screen, with é as 82 and è as 8A;
  // translated stays in UTF-8.
  const std::vector<std::string> french = {"Diam\x82tre 1:", "Acc\x8As refus\x82", "Attente papier",
                                           "Accès refusé"};
  EXPECT_EQ(shown(), french);
  {
    // "Attente papier" has no entry here and so stays French. "Accès refu µ" has 12 characters
    // like the French, which fixedText requires.
    const LanguageScope scope(english({{"Diamétre 1:", "Diameter 1:"},
                                       {"Accès refusé", "Accès refu µ"},
                                       {"validation\x04o", "y"}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Diameter 1:", "Acc\x8As refu \xE6",
                                                 "Attente papier", "Accès refu µ"}));
    {
      // A scope without a language brings the French back even inside another scope; when it ends,
      // the English is current again.
      const LanguageScope none(std::nullopt);
      EXPECT_EQ(shown(), french);
    }
    EXPECT_EQ(screenText("Diamétre 1:"), "Diameter 1:");
  }
  EXPECT_EQ(shown(), french);
}

// A catalogue made without the catalogues' check may hold a text that does not fit its place:
// the French one stands there instead, and the screen keeps its layout.
TEST(LanguageTexts, ATranslationThatDoesNotFitLeavesTheFrench) {
  // 79 characters is the longest text that lineText takes; the 80 of "Ligne" are refused.
  const std::string row(79, 'r');
  const LanguageScope scope(english({
      {"Diamétre 1:", "Diameter one, longer:"},
      {"Zone #:", "Zone #"},
      {"Lambda/###.#", "L/###.#   "},
      {"Rayon ##.## mm", "R ##.##### mm"},
      {"Accès refusé", "No access!!!"},
      {"Attente papier", "No paper"},
      {"Ligne", row + "x"},
      {"Colonne", row},
  }));
  struct Case {
    std::string shown;
    std::string expected;
  };
  // The texts are looked up while this array is built, so the scope above has to be alive by then.
  const Case cases[] = {
      {screenText("Diamétre 1:"), "Diam\x82tre 1:"},     // longer than the French
      {screenText("Zone #:"), "Zone #"},                 // shorter, its field kept
      {screenText("Lambda/###.#"), "Lambda/###.#"},      // the field moved
      {screenText("Rayon ##.## mm"), "Rayon ##.## mm"},  // the field changed
      {fixedText("Accès refusé"), "No access!!!"},       // exactly as long
      {fixedText("Attente papier"), "Attente papier"},   // shorter than the French
      {lineText("Ligne"), "Ligne"},                      // wider than a row
      {lineText("Colonne"), row},
  };
  // The '#' field must keep its column and its shape. In "Lambda/###.#" it starts after 7
  // characters but in "L/###.#" after 2, so that translation is refused although it is shorter.
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, c.expected);
  }
}

TEST(LanguageTexts, AnswersAreTheFrenchOnesAndTheLanguagesInEitherCase) {
  // Returns those of the typed texts that isAnswer accepts, in their order. It takes its own copy
  // of the list, so moving texts out leaves the caller's untouched.
  const auto answers = [](std::vector<std::string> typed, std::string_view context,
                          std::string_view french) {
    std::vector<std::string> taken;
    for (std::string& text : typed) {
      if (isAnswer(text, context, french)) {
        taken.push_back(std::move(text));
      }
    }
    return taken;
  };
  const std::vector<std::string> typed = {"o",   "O",   "y",   "Y", "oui", "OUI", "Oui",
                                          "yes", "YES", "Yes", "n", "",    "oo",  "\x82"};
  using Taken = std::vector<std::string>;
  EXPECT_EQ(answers(typed, "zones question", "o"), (Taken{"o", "O"}));
  // "Oui" is not taken: an answer counts wholly in lower or wholly in upper case.
  EXPECT_EQ(answers(typed, "zones question", "oui"), (Taken{"oui", "OUI"}));
  const LanguageScope scope(english({{"zones question\x04o", "y"},
                                     {"zones question\x04oui", "yes"},
                                     {"summary menu\x04i", "\xC3\xA9"}}));
  // The French answers stay valid beside the language's own.
  EXPECT_EQ(answers(typed, "zones question", "o"), (Taken{"o", "O", "y", "Y"}));
  EXPECT_EQ(answers(typed, "zones question", "oui"), (Taken{"oui", "OUI", "yes", "YES"}));
  // The entries belong to another context, so only the French answer counts here.
  EXPECT_EQ(answers(typed, "validation", "o"), (Taken{"o", "O"}));
  // The catalogue holds é as the UTF-8 bytes C3 A9, while a typed é is the code page's 82: the two
  // are compared in the code page. "i" would need to be among the typed texts to appear.
  EXPECT_EQ(answers(typed, "summary menu", "i"), (Taken{"\x82"}));
}

TEST(PluralRule, GivesEachCountTheFormOfItsLanguage) {
  struct Case {
    const char* header;
    std::vector<std::uint64_t> counts;
    std::vector<std::size_t> forms;
  };
  // The third rule shows why both remainders matter: 22 ends in 2 and 22 % 100 is at least 20,
  // giving form 1, while 12 falls between 10 and 19 and gives form 2. In the last rule n = 1
  // divides by zero and gives form 0; n = 3 gives 1 % 2 = 1.
  const Case cases[] = {
      {"Plural-Forms: nplurals=2; plural=(n > 1);\n", {0, 1, 2, 10}, {0, 0, 1, 1}},
      {"Language: en\nPlural-Forms: nplurals=2; plural=n != 1;\n", {0, 1, 2}, {1, 0, 1}},
      {"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);\n",
       {1, 2, 4, 5, 12, 22, 25, 112, 122},
       {0, 1, 1, 2, 2, 1, 2, 2, 1}},
      {"Plural-Forms: nplurals=1; plural=0;\n", {0, 1, 7}, {0, 0, 0}},
      {"Plural-Forms: nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && "
       "n%100<=10 ? 3 : n%100>=11 ? 4 : 5;\n",
       {0, 1, 2, 3, 11, 100, 102},
       {0, 1, 2, 3, 4, 5, 5}},
      {"Plural-Forms: nplurals=2; plural=!(n <= 1) + 0 * (n / 1);\n", {0, 1, 2}, {0, 0, 1}},
      // A form beyond the last, and a division by zero, take the first form.
      {"Plural-Forms: nplurals=2; plural=n;\n", {0, 1, 2, 3}, {0, 1, 0, 0}},
      {"Plural-Forms: nplurals=2; plural=1 % (n - 1);\n", {1, 3}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::optional<PluralRule> rule = PluralRule::ofHeader(c.header);
    ASSERT_TRUE(rule);
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      EXPECT_EQ(rule->formOf(c.counts[i]), c.forms[i]) << "n = " << c.counts[i];
    }
  }
  // In turn: no rule, no number of forms, zero forms, a single '=', an open parenthesis, a '?'
  // without its ':', a variable other than n, and a single '|'.
  for (const char* header :
       {"Language: en\n", "Plural-Forms: plural=n != 1;\n", "Plural-Forms: nplurals=0; plural=0;\n",
        "Plural-Forms: nplurals=2; plural=n = 1;\n", "Plural-Forms: nplurals=2; plural=(n > 1;\n",
        "Plural-Forms: nplurals=2; plural=n ? 1;\n", "Plural-Forms: nplurals=2; plural=m > 1;\n",
        "Plural-Forms: nplurals=2; plural=n | 1;\n"}) {
    SCOPED_TRACE(header);
    EXPECT_FALSE(PluralRule::ofHeader(header));
  }
}

// A catalogue of up to 16 MB may nest its rule a million levels deep, each a call deeper in
// the rule's reading; a rule nested as deep as a language's is still taken.
TEST(PluralRule, RefusesARuleNestedDeeperThanAnyLanguage) {
  struct Case {
    std::size_t depth;
    bool taken;
  };
  const Case cases[] = {{20, true}, {1000, false}, {1000000, false}};
  for (const Case& c : cases) {
    const std::string parentheses = std::string(c.depth, '(') + "n > 1" + std::string(c.depth, ')');
    // An even number of negations cancels out, so the rule still means n > 1.
    const std::string negations = std::string(2 * c.depth, '!') + "(n > 1)";
    std::string conditionals;
    for (std::size_t level = 0; level < c.depth; ++level) {
      // The tests start at n == 2 and yield 1, as n > 1 would, so the chain agrees with the other
      // two expressions: 5 is caught at level 3, and 1 falls through to the end.
      conditionals += "n == " + std::to_string(level + 2) + " ? 1 : ";
    }
    conditionals += "n > 1";
    for (const std::string& expression : {parentheses, negations, conditionals}) {
      // Only the first 40 characters, as an expression may be megabytes long.
      SCOPED_TRACE(expression.substr(0, 40) + " at depth " + std::to_string(c.depth));
      const std::optional<PluralRule> rule =
          PluralRule::ofHeader("Plural-Forms: nplurals=2; plural=" + expression + ";\n");
      ASSERT_EQ(rule.has_value(), c.taken);
      if (rule) {
        EXPECT_EQ(rule->formOf(1), 0U);
        EXPECT_EQ(rule->formOf(5), 1U);
      }
    }
  }
}

TEST(LanguageTexts, ValuesStandWhereTheTranslationPutsThem) {
  const auto message = [] {
    return translated("{file}: line {line}: {what}",
                      {{"file", "mirror.toml"}, {"line", "12"}, {"what", "a {line} brace"}});
  };
  // A value is put in as it is: the "{line}" inside it is not replaced in turn.
  EXPECT_EQ(message(), "mirror.toml: line 12: a {line} brace");
  // Empty braces, an unknown name and a brace left open stay as written.
  EXPECT_EQ(translated("{a}{b} {} {unknown} {a", {{"a", "1"}, {"b", "2"}}), "12 {} {unknown} {a");
  const LanguageScope scope(
      english({{"{file}: line {line}: {what}", "ligne {line} de {file} : {what}"}}));
  EXPECT_EQ(message(), "ligne 12 de mirror.toml : a {line} brace");
}

TEST(LanguageTexts, CountsTakeTheFormOfTheirLanguage) {
  const auto tests = [](std::uint64_t count) {
    return translatedCount("{count} test in {file}", "{count} tests in {file}", count,
                           {{"file", "journal"}});
  };
  // Without a language the singular serves 1 alone, so 0 takes the plural, unlike the rule n > 1.
  EXPECT_EQ(tests(0), "0 tests in journal");
  EXPECT_EQ(tests(1), "1 test in journal");
  EXPECT_EQ(tests(2), "2 tests in journal");
  // Has its own header because the plural rule stands there. The explicit lengths count the NULs
  // and the two bytes of ó: 22 + 1 + 23 = 46, and 21 + 1 + 22 + 1 + 24 = 69. They must change with
  // the texts.
  Messages polish = {{"",
                      "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; "
                      "plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? "
                      "1 : 2);\n"},
                     {std::string("{count} test in {file}\0{count} tests in {file}", 46),
                      std::string("{count} test w {file}\0{count} testy w {file}\0{count} "
                                  "test\xC3\xB3w w {file}",
                                  69)}};
  const LanguageScope scope(Language{"pl", *MessageCatalogue::parse(moFile(polish))});
  EXPECT_EQ(tests(1), "1 test w journal");
  EXPECT_EQ(tests(3), "3 testy w journal");
  EXPECT_EQ(tests(5), "5 testów w journal");
  EXPECT_EQ(tests(22), "22 testy w journal");
  // Not in the catalogue, so the two forms given in the call are used.
  EXPECT_EQ(translatedCount("{count} zone", "{count} zones", 2), "2 zones");
}

}  // namespace
}  // namespace couteau
