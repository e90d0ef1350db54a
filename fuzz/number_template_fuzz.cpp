#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_keys.h"
#include "number_template.h"

using namespace couteau;
using fuzzing::require;

namespace {

constexpr char kInfinity = '\xEC';

float floatAt(const std::uint8_t* bytes) {
  float value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

long double valueOf(const std::string& digits) {
  return std::strtold(digits.c_str(), nullptr);
}

// One field of `integer` positions, a point when `decimals` is not negative and that many
// decimals: the value read back is the item rounded to the decimals, in the field's width
// unless it overflowed behind a "%".
void checkOneField(float item, std::size_t integer, int decimals) {
  if (integer == 0 && decimals <= 0) {
    integer = 1;
  }
  std::string field(integer, '#');
  if (decimals >= 0) {
    field += "." + std::string(static_cast<std::size_t>(decimals), '#');
  }
  const float items[] = {item};
  std::string out = formatTemplate(field, items);
  const bool overflowed = !out.empty() && out.front() == '%';
  require(overflowed || out.size() == field.size(), "a field printed out of its width");
  if (overflowed) {
    out.erase(0, 1);
  }
  const std::size_t first = out.find_first_not_of(' ');
  require(first != std::string::npos, "a field printed blank");
  out.erase(0, first);
  if (std::isnan(item)) {
    require(out == "?", "NaN printed otherwise than ?");
    return;
  }
  if (std::isinf(item)) {
    require(out == (item < 0 ? std::string("-") + kInfinity : std::string(1, kInfinity)),
            "an infinity printed otherwise than ∞");
    return;
  }
  require(out.find_first_not_of("-0123456789.") == std::string::npos, "a field holds no number");
  const long double unit = std::pow(10.0L, -std::max(decimals, 0));
  // The slack covers reading the decimals back in long double.
  const long double slack = unit * 1e-12L + std::fabs(static_cast<long double>(item)) * 1e-18L;
  require(std::fabs(valueOf(out) - item) <= unit / 2 + slack, "a field printed a wrong value");
}

void checkPlainNumber(float value) {
  const std::string out = formatPlainNumber(value);
  require(out.size() >= 3 && (out.front() == ' ' || out.front() == '-') && out.back() == ' ',
          "a plain number without its sign place and its blank");
  if (!std::isfinite(value)) {
    return;
  }
  const long double read = valueOf(out.substr(1, out.size() - 2)) * (out.front() == '-' ? -1 : 1);
  require(std::fabs(read - value) <= std::fabs(static_cast<long double>(value)) * 5.0001e-7L,
          "a plain number printed a wrong value");
}

}  // namespace

// The first bytes make a field and an item checked against the value read back; the rest is a
// template followed by its items, checked only for what it may print.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) {
    return 0;
  }
  const float item = floatAt(data + 2);
  checkOneField(item, data[0] % 12, data[1] % 14 - 1);
  checkPlainNumber(item);

  const std::size_t templateSize = std::min<std::size_t>(data[1], size - 6);
  const std::string tmpl(reinterpret_cast<const char*>(data + 6), templateSize);
  std::vector<float> items;
  for (std::size_t at = 6 + templateSize; at + sizeof(float) <= size; at += sizeof(float)) {
    items.push_back(floatAt(data + at));
  }
  const std::string out = formatTemplate(tmpl, items);
  for (const char c : out) {
    require(tmpl.find(c) != std::string::npos || std::strchr("0123456789-.% ?", c) != nullptr ||
                c == kInfinity,
            "a template printed a byte of its own");
  }
  return 0;
}
