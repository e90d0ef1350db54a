#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language.h"

namespace couteau::testing {

// A message a faulty input gives: as the program writes it with no language (and in English,
// whose catalogue gives every message as it is written), and in French, exactly where `french`
// is given, else only with no English word left. `library` marks a message that holds a text of
// a library (the TOML reader's description of a syntax fault), which stays in English.
struct MessageCase {
  const char* name;
  std::function<std::string()> message;
  std::string english;
  std::string french = {};
  bool library = false;
};

// The message of the `Error` that `run` throws, or "no fault".
template <typename Error>
std::function<std::string()> messageOf(const std::function<void()>& run) {
  return [run] {
    try {
      run();
    } catch (const Error& error) {
      return std::string(error.what());
    }
    return std::string("no fault");
  };
}

// English words no French message holds: the words of the messages, not the names the user
// types (the keys of a test file, the members of a journal's line).
inline std::vector<std::string> englishWordsIn(std::string_view message) {
  static const std::vector<std::string_view> kEnglish{
      "the",     "is",    "not",     "an",     "of",      "or",      "and",     "to",      "has",
      "must",    "be",    "missing", "value",  "values",  "key",     "cannot",  "read",    "file",
      "folder",  "than",  "larger",  "which",  "this",    "its",     "number",  "string",  "array",
      "series",  "one",   "per",     "from",   "more",    "greater", "smaller", "beside",  "give",
      "them",    "does",  "exist",   "there",  "month",   "days",    "example", "entry",   "line",
      "skipped", "comes", "after",   "later",  "no",      "holds",   "unknown", "list",    "object",
      "too",     "large", "nested",  "deeper", "regular", "denied",  "it",      "screens", "cut",
      "short",   "crash", "disk",    "full",
  };
  std::vector<std::string> found;
  std::string word;
  const auto endWord = [&] {
    if (!word.empty() && std::find(kEnglish.begin(), kEnglish.end(), word) != kEnglish.end()) {
      found.push_back(word);
    }
    word.clear();
  };
  for (const char c : message) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += c;
    } else {
      endWord();
    }
  }
  endWord();
  return found;
}

// The language of the build's catalogue of that name.
inline std::optional<Language> catalogueLanguage(const char* name) {
  return chooseLanguage({name}, localeFolder());
}

// Each case's message with no language, in English and in French.
inline void expectInEachLanguage(const std::vector<MessageCase>& cases) {
  const std::optional<Language> english = catalogueLanguage("en");
  const std::optional<Language> french = catalogueLanguage("fr");
  ASSERT_TRUE(english && french) << "no catalogue en or fr in " << localeFolder();
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string none;
    {
      const LanguageScope scope(std::nullopt);
      none = c.message();
      EXPECT_EQ(none, c.english);
    }
    {
      const LanguageScope scope(english);
      EXPECT_EQ(c.message(), c.english);
    }
    const LanguageScope scope(french);
    const std::string inFrench = c.message();
    EXPECT_NE(inFrench, none);
    if (!c.french.empty()) {
      EXPECT_EQ(inFrench, c.french);
    }
    if (!c.library) {
      EXPECT_EQ(englishWordsIn(inFrench), std::vector<std::string>{}) << inFrench;
    }
  }
}

}  // namespace couteau::testing
