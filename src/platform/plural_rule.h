#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace couteau {

// Which of a message's plural forms a count takes, as a catalogue's header says it in its
// Plural-Forms line ("nplurals=2; plural=(n > 1);"): the expression is C's, on the count n, with
// its integers, its arithmetic (+ - * / %), comparisons, ! && ||, the conditional ?: and
// parentheses.
class PluralRule {
 public:
  // The rule of the header's Plural-Forms line; none when the header has none, or its
  // expression is not one of these.
  static std::optional<PluralRule> ofHeader(std::string_view header);

  // English's rule, which gettext takes when a catalogue names none: one form for 1, another
  // for every other count.
  static PluralRule germanic();

  // The form of the count, from 0 to the number of forms less one: a division by zero or a
  // form beyond the last gives the first.
  std::size_t formOf(std::uint64_t n) const;

 private:
  PluralRule(std::string expression, std::size_t forms)
      : expression_(std::move(expression)), forms_(forms) {}

  std::string expression_;
  std::size_t forms_;
};

}  // namespace couteau
