#include "language.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "cp437.h"
#include "input_file.h"
#include "installed_folder.h"

namespace couteau {

namespace {

// Far above any catalogue of the program's texts.
constexpr std::size_t kLargestCatalogue = 16 << 20;

const Language* current = nullptr;

bool isCLocale(std::string_view name) {
  return name == "C" || name == "POSIX";
}

// The names gettext tries for one locale name, language[_territory][.codeset][@modifier]: with
// the modifier, then without, each with the territory, then without; the codeset is not part
// of a catalogue's name. A C locale, whatever its codeset (C.UTF-8), names no language, and a
// name that could reach out of the catalogues' folder names none either.
void addTries(std::string_view name, std::vector<std::string>& names) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos) {
    return;
  }
  const std::size_t modifierAt = name.find('@');
  const std::string_view modifier =
      modifierAt == std::string_view::npos ? std::string_view() : name.substr(modifierAt);
  std::string_view withTerritory = name.substr(0, std::min(modifierAt, name.find('.')));
  const std::string_view language = withTerritory.substr(0, withTerritory.find('_'));
  if (language.empty() || isCLocale(language)) {
    return;
  }
  std::vector<std::string> tries;
  if (!modifier.empty()) {
    tries.push_back(std::string(withTerritory) + std::string(modifier));
    tries.push_back(std::string(language) + std::string(modifier));
  }
  tries.emplace_back(withTerritory);
  tries.emplace_back(language);
  for (std::string& tried : tries) {
    if (std::find(names.begin(), names.end(), tried) == names.end()) {
      names.push_back(std::move(tried));
    }
  }
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

const Translation* translationOf(std::string_view context, std::string_view text) {
  return current == nullptr ? nullptr : current->catalogue.find(context, text);
}

// How much room a screen's text has: as much as the French text, exactly as much, or a row.
enum class Room { NoMore, Same, Row };

// The widest row a text of its own may take.
constexpr std::size_t kRowWidth = 79;

// The number fields of a template, each a run of # with at most one point, and where it stands.
std::vector<std::pair<std::size_t, std::string_view>> numberFields(std::string_view text) {
  std::vector<std::pair<std::size_t, std::string_view>> fields;
  for (std::size_t at = 0; at < text.size();) {
    const bool starts =
        text[at] == '#' || (text[at] == '.' && at + 1 < text.size() && text[at + 1] == '#');
    if (!starts) {
      ++at;
      continue;
    }
    std::size_t end = at;
    bool point = false;
    while (end < text.size() && (text[end] == '#' || (text[end] == '.' && !point))) {
      point = point || text[end] == '.';
      ++end;
    }
    fields.emplace_back(at, text.substr(at, end - at));
    at = end;
  }
  return fields;
}

// Whether a translation, in code page 437, keeps to the French text's room and number fields;
// one that does not (a catalogue made without the catalogues' check) would push the screen
// out of its layout, so the French text stands instead.
bool fits(std::string_view translation, std::string_view french, Room room) {
  const bool roomKept = room == Room::Row    ? translation.size() <= kRowWidth
                        : room == Room::Same ? translation.size() == french.size()
                                             : translation.size() <= french.size();
  return roomKept && numberFields(translation) == numberFields(french);
}

std::string cp437Text(std::string_view frenchUtf8, Room room) {
  std::string french = cp437(frenchUtf8);
  const Translation* translation = translationOf({}, frenchUtf8);
  return translation != nullptr && fits(translation->cp437, french, room) ? translation->cp437
                                                                          : french;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return upper;
}

// The text with each "{name}" of the values, from first up to last, replaced by its value.
std::string filled(std::string_view text, const MessageValue* first, const MessageValue* last) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) {
      break;
    }
    out.append(text.substr(at, open - at));
    const std::size_t close = text.find('}', open);
    const MessageValue* value = nullptr;
    if (close != std::string_view::npos) {
      const std::string_view name = text.substr(open + 1, close - open - 1);
      value = std::find_if(first, last, [&](const MessageValue& v) { return v.name == name; });
      value = value == last ? nullptr : value;
    }
    if (value == nullptr) {
      out += '{';
      at = open + 1;
    } else {
      out += value->value;
      at = close + 1;
    }
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

bool typedAs(std::string_view typed, std::string_view answer) {
  return typed == answer || typed == upperCase(answer);
}

}  // namespace

std::vector<std::string> catalogueNames(const LocaleVariables& variables) {
  const std::string& locale = !variables.lcAll.empty()        ? variables.lcAll
                              : !variables.lcMessages.empty() ? variables.lcMessages
                                                              : variables.lang;
  std::vector<std::string> names;
  if (isCLocale(locale)) {
    return names;
  }
  std::string_view language = variables.language;
  while (!language.empty()) {
    const std::size_t colon = language.find(':');
    const std::string_view entry = language.substr(0, colon);
    if (isCLocale(entry)) {
      return names;
    }
    addTries(entry, names);
    language = colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
  }
  addTries(locale, names);
  return names;
}

std::optional<Language> chooseLanguage(const std::vector<std::string>& names,
                                       const std::filesystem::path& folder) {
  for (const std::string& name : names) {
    // Only a regular file is read: a pipe or a device would hold every command at its start.
    const std::optional<std::string> bytes = readInputFile(
        folder / name / "LC_MESSAGES" / "couteau.mo", kLargestCatalogue, InputKind::Regular);
    if (!bytes) {
      continue;
    }
    std::optional<MessageCatalogue> catalogue = MessageCatalogue::parse(*bytes);
    if (catalogue) {
      return Language{name, std::move(*catalogue)};
    }
  }
  return std::nullopt;
}

std::filesystem::path localeFolder() {
  std::string error;
  return installedFolder(COUTEAU_LOCALE_DIR, error);
}

std::optional<Language> languageOfEnvironment() {
  const std::filesystem::path folder = localeFolder();
  if (folder.empty()) {
    return std::nullopt;
  }
  const LocaleVariables variables{variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                                  variable("LANG")};
  return chooseLanguage(catalogueNames(variables), folder);
}

LanguageScope::LanguageScope(std::optional<Language> language)
    : language_(std::move(language)), previous_(current) {
  current = language_ ? &*language_ : nullptr;
}

LanguageScope::~LanguageScope() {
  current = previous_;
}

std::string screenText(std::string_view french) {
  return cp437Text(french, Room::NoMore);
}

std::string fixedText(std::string_view french) {
  return cp437Text(french, Room::Same);
}

std::string lineText(std::string_view french) {
  return cp437Text(french, Room::Row);
}

bool isAnswer(std::string_view typed, std::string_view context, std::string_view french) {
  if (typedAs(typed, french)) {
    return true;
  }
  const Translation* translation = translationOf(context, french);
  return translation != nullptr && typedAs(typed, translation->cp437);
}

std::string translated(std::string_view text) {
  const Translation* translation = translationOf({}, text);
  return translation != nullptr ? translation->utf8 : std::string(text);
}

std::string translated(std::string_view text, std::initializer_list<MessageValue> values) {
  const Translation* translation = translationOf({}, text);
  return filled(translation != nullptr ? std::string_view(translation->utf8) : text, values.begin(),
                values.end());
}

std::string translatedCount(std::string_view singular,
                            std::string_view plural,
                            std::uint64_t count,
                            std::initializer_list<MessageValue> values) {
  const Translation* translation = translationOf({}, singular);
  std::string_view text = count == 1 ? singular : plural;
  if (translation != nullptr && !translation->pluralForms.empty()) {
    const std::size_t form = current->catalogue.pluralFormOf(count);
    text = translation->pluralForms[std::min(form, translation->pluralForms.size() - 1)];
  }
  std::vector<MessageValue> all(values);
  all.push_back({"count", std::to_string(count)});
  return filled(text, all.data(), all.data() + all.size());
}

}  // namespace couteau
