#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message_catalogue.h"

namespace couteau {

// The variables gettext chooses the language of messages from, as the environment holds them
// (empty when unset).
struct LocaleVariables {
  std::string language;    // LANGUAGE: languages in order of preference, separated by colons
  std::string lcAll;       // LC_ALL
  std::string lcMessages;  // LC_MESSAGES
  std::string lang;        // LANG
};

// The catalogue names to look for, in order of preference: the entries of LANGUAGE, then the
// locale (the first of LC_ALL, LC_MESSAGES and LANG that is set), each tried as gettext tries
// it ("fr_CA.UTF-8@euro" as fr_CA@euro, fr@euro, fr_CA, fr). As with gettext, none under a
// locale named C or POSIX, LANGUAGE included, and an entry C or POSIX in LANGUAGE ends the
// list. Unlike gettext, the locale need not be generated on the machine, and LANGUAGE is read
// when no locale variable is set: a fresh machine has only C.UTF-8, and LANG=en_US.UTF-8 or
// LANGUAGE=en still asks for English there.
std::vector<std::string> catalogueNames(const LocaleVariables& variables);

// The language of the texts: the name of its catalogue ("en", "fr_CA") and its messages.
struct Language {
  std::string name;
  MessageCatalogue catalogue;
};

// The catalogue of the first name that has one in the folder, as NAME/LC_MESSAGES/couteau.mo;
// a file that is no catalogue, or not a regular file, is passed over. None: the texts as the
// program writes them.
std::optional<Language> chooseLanguage(const std::vector<std::string>& names,
                                       const std::filesystem::path& folder);

// The catalogues' folder, share/locale beside the program's bin folder, in the build tree as
// under the prefix it is installed in; empty when the program's own file cannot be found.
std::filesystem::path localeFolder();

// The language the process's environment asks for, from the catalogues' folder.
std::optional<Language> languageOfEnvironment();

// While it lives, the texts are in its language (none: as the program writes them); the
// program holds one for its whole run, a test one per language it shows.
class LanguageScope {
 public:
  explicit LanguageScope(std::optional<Language> language);
  ~LanguageScope();
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  std::optional<Language> language_;
  const Language* previous_;
};

// The texts of the screens and of the paper are written in French, as they stand with no
// language chosen, in UTF-8; each of these gives the text in the texts' language, in code page
// 437. How much room a text has is told by the function that marks it, and the catalogues'
// check holds every translation to it (a template keeps its number fields where they are):
//
// A text in its place, which has no more room than the French text takes.
std::string screenText(std::string_view french);
// A text exactly as long as the French one: what follows it (a typed answer, a number, a bar)
// stands where it stood.
std::string fixedText(std::string_view french);
// A text on a row of its own, up to 79 columns.
std::string lineText(std::string_view french);

// Whether the typed text (code page 437) answers as the French answer does in the context: the
// French answer or the language's, each in lower or in upper case. The French answers are
// still taken in every language, so that a key typed from habit or replayed from the journal
// keeps its meaning.
bool isAnswer(std::string_view typed, std::string_view context, std::string_view french);

// A text of the program outside the screens, in the texts' language, in UTF-8.
std::string translated(std::string_view text);

// A value a message shows, where its name stands in braces ("{file}"): the place of each value
// is the translation's, so that a language can order them as its sentences do.
struct MessageValue {
  std::string_view name;
  std::string value;
};

// The text, translated, with its values put in their places. A brace that names no value is
// kept as it is written.
std::string translated(std::string_view text, std::initializer_list<MessageValue> values);

// The text for the count, in the texts' language: the singular or the plural form as written
// (the plural for every count but 1), or the catalogue's form for the count; "{count}" stands
// for the count, beside the other values.
std::string translatedCount(std::string_view singular,
                            std::string_view plural,
                            std::uint64_t count,
                            std::initializer_list<MessageValue> values = {});

}  // namespace couteau
