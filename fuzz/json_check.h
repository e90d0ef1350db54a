/*
 * Checks JSON by recursive descent without building any value. One cursor moves forward through
 * the text: value() looks at the next character and hands over to the reader of that kind, and
 * members() calls value() again for what is nested. The first mismatch makes every caller return
 * false, so nothing has to be rewound.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace couteau::fuzzing {

// Whether the text is one JSON value and nothing else but blanks and line ends: objects,
// arrays, strings with their escapes, numbers and the three words.
class JsonCheck {
 public:
  // Text left after the value refuses the whole: for "1 2" the cursor stops at 2, short of the
  // size 3.
  static bool wellFormed(std::string_view text) {
    JsonCheck check(text);
    return check.value() && (check.skipBlanks(), check.at_ == text.size());
  }

 private:
  explicit JsonCheck(std::string_view text) : text_(text) {}

  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) {
      ++at_;
    }
  }
  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Unlike take(), this skips no blanks, so a number cannot be split by one.
  bool word(std::string_view w) {
    if (text_.substr(at_).starts_with(w)) {
      at_ += w.size();
      return true;
    }
    return false;
  }

  bool value() {
    skipBlanks();
    if (at_ == text_.size()) {
      return false;
    }
    switch (text_[at_]) {
      case '{':
        return members('}', true);
      case '[':
        return members(']', false);
      case '"':
        return string();
      default:
        return word("true") || word("false") || word("null") || number();
    }
  }

  // The members of an object (each a string, a colon and a value) or the items of an array.
  bool members(char close, bool named) {
    // Steps over the bracket that value() has seen. An immediate close is an empty list, but after
    // a comma another member is required, so "[1,]" is refused.
    ++at_;
    if (take(close)) {
      return true;
    }
    do {
      skipBlanks();
      if (named && !(at_ < text_.size() && text_[at_] == '"' && string() && take(':'))) {
        return false;
      }
      if (!value()) {
        return false;
      }
    } while (take(','));
    return take(close);
  }

  // The cursor must stand on the opening quote, which is skipped unchecked.
  bool string() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The cast keeps bytes from 0x80 up from counting as negative and so as control characters.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c < 0x20) {
        return false;
      }
      if (c == '\\') {
        if (at_ == text_.size()) {
          return false;
        }
        const char escaped = text_[at_++];
        if (escaped == 'u') {
          for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ == text_.size() ||
                std::string_view("0123456789abcdefABCDEF").find(text_[at_]) ==
                    std::string_view::npos) {
              return false;
            }
          }
        } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
          return false;
        }
      }
    }
    return at_ < text_.size() && text_[at_++] == '"';
  }

  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      ++at_;
    }
    return at_ > from;
  }
  bool number() {
    word("-");
    // A leading 0 stands alone: "01" stops after the 0, and the 1 left over makes the caller fail.
    if (!word("0") && !digits()) {
      return false;
    }
    if (word(".") && !digits()) {
      return false;
    }
    if (word("e") || word("E")) {
      word("+") || word("-");
      return digits();
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace couteau::fuzzing
