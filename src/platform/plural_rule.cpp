#include "plural_rule.h"

#include <cctype>
#include <utility>

namespace couteau {

namespace {

// Far above the six forms of the languages that have the most.
constexpr std::size_t kMostForms = 100;

// Far deeper than the rule of any language, which nests its parentheses, negations and
// conditionals a few levels: a catalogue may hold a rule nested a million levels deep, whose
// reading, a call deeper at each level, would take the whole stack.
constexpr int kDeepestNesting = 100;

// The expression read and worked out at once for one n, by recursive descent in C's order of
// precedence. Every branch is read whatever the value, so that a rule is checked whole.
class Evaluation {
 public:
  Evaluation(std::string_view text, std::uint64_t n) : text_(text), n_(n) {}

  // The value, or none when the text is not a whole expression.
  std::optional<std::uint64_t> whole() {
    const std::uint64_t value = conditional();
    skipBlanks();
    if (failed_ || at_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

  bool dividedByZero() const { return dividedByZero_; }

 private:
  // One level deeper while it lives; past the deepest the expression fails, and a failed
  // expression takes no more tokens, so that its reading goes no deeper.
  class Nested {
   public:
    explicit Nested(Evaluation& evaluation) : evaluation_(evaluation) {
      if (++evaluation_.depth_ > kDeepestNesting) {
        evaluation_.failed_ = true;
      }
    }
    ~Nested() { --evaluation_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Evaluation& evaluation_;
  };

  std::uint64_t conditional() {
    const std::uint64_t condition = logicalOr();
    if (!take("?")) {
      return condition;
    }
    const Nested nested(*this);
    const std::uint64_t ifTrue = conditional();
    expect(":");
    const std::uint64_t ifFalse = conditional();
    return condition != 0 ? ifTrue : ifFalse;
  }

  std::uint64_t logicalOr() {
    std::uint64_t value = logicalAnd();
    while (take("||")) {
      const std::uint64_t right = logicalAnd();
      value = value != 0 || right != 0;
    }
    return value;
  }

  std::uint64_t logicalAnd() {
    std::uint64_t value = equality();
    while (take("&&")) {
      const std::uint64_t right = equality();
      value = value != 0 && right != 0;
    }
    return value;
  }

  std::uint64_t equality() {
    std::uint64_t value = relation();
    for (;;) {
      if (take("==")) {
        value = value == relation();
      } else if (take("!=")) {
        value = value != relation();
      } else {
        return value;
      }
    }
  }

  std::uint64_t relation() {
    std::uint64_t value = sum();
    for (;;) {
      if (take("<=")) {
        value = value <= sum();
      } else if (take(">=")) {
        value = value >= sum();
      } else if (take("<")) {
        value = value < sum();
      } else if (take(">")) {
        value = value > sum();
      } else {
        return value;
      }
    }
  }

  std::uint64_t sum() {
    std::uint64_t value = product();
    for (;;) {
      if (take("+")) {
        value += product();
      } else if (take("-")) {
        value -= product();
      } else {
        return value;
      }
    }
  }

  std::uint64_t product() {
    std::uint64_t value = unary();
    for (;;) {
      const bool divides = take("/");
      const bool remainder = !divides && take("%");
      if (!divides && !remainder && !take("*")) {
        return value;
      }
      const std::uint64_t right = unary();
      if ((divides || remainder) && right == 0) {
        dividedByZero_ = true;
        value = 0;
      } else {
        value = divides ? value / right : remainder ? value % right : value * right;
      }
    }
  }

  std::uint64_t unary() {
    if (take("!")) {
      const Nested nested(*this);
      return unary() == 0;
    }
    if (take("(")) {
      const Nested nested(*this);
      const std::uint64_t value = conditional();
      expect(")");
      return value;
    }
    if (take("n")) {
      return n_;
    }
    skipBlanks();
    if (at_ == text_.size() || std::isdigit(static_cast<unsigned char>(text_[at_])) == 0) {
      failed_ = true;
      return 0;
    }
    std::uint64_t value = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0) {
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    return value;
  }

  void skipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) {
      ++at_;
    }
  }

  // Whether the token comes next, taken if it does; "|" alone or "=" alone is no token, and a
  // "<" does not take the start of "<=".
  bool take(std::string_view token) {
    skipBlanks();
    if (failed_ || text_.substr(at_, token.size()) != token) {
      return false;
    }
    const char after = at_ + token.size() < text_.size() ? text_[at_ + token.size()] : '\0';
    if ((token == "<" || token == ">" || token == "!") && after == '=') {
      return false;
    }
    at_ += token.size();
    return true;
  }

  void expect(std::string_view token) {
    if (!take(token)) {
      failed_ = true;
    }
  }

  std::string_view text_;
  std::uint64_t n_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  bool dividedByZero_ = false;
};

// The text of the field after "NAME=" up to its ';', or none.
std::optional<std::string_view> field(std::string_view line, std::string_view name) {
  std::size_t at = 0;
  while ((at = line.find(name, at)) != std::string_view::npos) {
    std::size_t after = at + name.size();
    while (after < line.size() && line[after] == ' ') {
      ++after;
    }
    const bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == ';';
    if (starts && after < line.size() && line[after] == '=') {
      const std::string_view rest = line.substr(after + 1);
      return rest.substr(0, rest.find(';'));
    }
    at = after;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PluralRule> PluralRule::ofHeader(std::string_view header) {
  constexpr std::string_view kKey = "Plural-Forms:";
  std::size_t at = 0;
  while (at < header.size() && header.substr(at, kKey.size()) != kKey) {
    const std::size_t end = header.find('\n', at);
    at = end == std::string_view::npos ? header.size() : end + 1;
  }
  if (at >= header.size()) {
    return std::nullopt;
  }
  std::string_view line = header.substr(at + kKey.size());
  line = line.substr(0, line.find('\n'));
  const std::optional<std::string_view> forms = field(line, "nplurals");
  const std::optional<std::string_view> plural = field(line, "plural");
  if (!forms || !plural) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> count = Evaluation(*forms, 0).whole();
  if (!count || *count == 0 || *count > kMostForms || !Evaluation(*plural, 0).whole()) {
    return std::nullopt;
  }
  return PluralRule(std::string(*plural), static_cast<std::size_t>(*count));
}

PluralRule PluralRule::germanic() {
  return PluralRule("n != 1", 2);
}

std::size_t PluralRule::formOf(std::uint64_t n) const {
  Evaluation evaluation(expression_, n);
  const std::optional<std::uint64_t> form = evaluation.whole();
  if (!form || evaluation.dividedByZero() || *form >= forms_) {
    return 0;
  }
  return static_cast<std::size_t>(*form);
}

}  // namespace couteau
