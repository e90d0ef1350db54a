/*
 * Holds number formatting to tables of exact output, for numbers laid out in a # template and for
 * numbers printed plainly. The tables are kept in UTF-8 while the formatters work in CP437, so
 * templates go in through cp437() and results come out through utf8(). The two tests share only
 * the infinity constant and need no setup, so a new rule is covered by adding a row.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "cp437.h"
#include "number_template.h"

namespace couteau {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct TemplateCase {
  const char* tmpl;  // UTF-8
  std::vector<float> items;
  const char* expected;  // UTF-8
};

TEST(NumberTemplate, LaysOutTheProgramsTemplates) {
  // A number too wide for its field is printed whole behind a %: 10000 in ####.### gives
  // %10000.000. Halves round away from zero, 0.125 to 0.13, yet 2.675f gives 2.67 because the
  // float lies just below. The minus sign takes a # of its own, so -1 in a single # gives %-1.
  // Items left over start the template again, and with none left the output stops at the next
  // field, as in "H3 :".
  const TemplateCase cases[] = {
      {"####.###", {75}, "  75.000"},
      {"####.###", {-0.25f}, "  -0.250"},
      {"####.###", {-999.999f}, "-999.999"},
      {"####.###", {9999.999f}, "9999.999"},
      {"####.###", {10000}, "%10000.000"},
      {"####.###", {-999.9996f}, "%-1000.000"},
      {"####.###", {0.0625f}, "   0.063"},
      {"####.###", {-0.0625f}, "  -0.063"},
      {"####.###", {-0.0001f}, "  -0.000"},
      {"####.###", {kInf}, "       ∞"},
      {"####.###", {-kInf}, "      -∞"},
      {"##.#####", {0.0123f}, " 0.01230"},
      {"##.#####", {-0.0123f}, "-0.01230"},
      {"##.#####", {99.99999f}, "99.99999"},
      {"##.#####", {99.999999f}, "%100.00000"},
      {"##.#####", {-10}, "%-10.00000"},
      {"Lambda/###.#", {41.71f}, "Lambda/ 41.7"},
      {"Lambda/###.#", {110.6f}, "Lambda/110.6"},
      {"Lambda/###.#", {999.94f}, "Lambda/999.9"},
      {"Lambda/###.#", {999.96f}, "Lambda/%1000.0"},
      {"###.# xLambda", {1 / 0.8133f}, "  1.2 xLambda"},
      {"###.# xLambda", {2}, "  2.0 xLambda"},
      {"###.# x Lambda", {1}, "  1.0 x Lambda"},
      {"###.# x Lambda", {999.96f}, "%1000.0 x Lambda"},
      {"H# :###.##", {2, 55.75f}, "H2 : 55.75"},
      {"H# :###.##", {4, 100}, "H4 :100.00"},
      {"H# :###.##", {3}, "H3 :"},
      {"Hm#:###.##", {1, 18}, "Hm1: 18.00"},
      {"Hm#:###.##", {12, 5}, "Hm%12:  5.00"},
      {"####.## nm", {5.061f}, "   5.06 nm"},
      {"####.## nm", {-12.345f}, " -12.35 nm"},
      {"##.##", {110.65f}, "%110.65"},
      {"##.##", {0.125f}, " 0.13"},
      {"##.##", {2.675f}, " 2.67"},
      {"##.##", {99.995f}, "%100.00"},
      {"##.## x", {8}, " 8.00 x"},
      {"#####", {200}, "  200"},
      {"#####", {99999.5f}, "%100000"},
      {"###.######", {3.4167f}, "  3.416700"},
      {"###.######", {0}, "  0.000000"},
      {"P#: ", {1}, "P1: "},
      {"P#: ", {1, 2}, "P1: P2: "},
      {"P#: ", {12}, "P%12: "},
      {"Zone #:", {3}, "Zone 3:"},
      {"Zone #:", {}, "Zone "},
      {"#", {6}, "6"},
      {"#", {0.49f}, "0"},
      {"#", {0.5f}, "1"},
      {"#", {10}, "%10"},
      {"#", {-1}, "%-1"},
      {"#", {kInf}, "∞"},
      {"#", {-kInf}, "%-∞"},
      {".##", {0.5f}, ".50"},
      {"Diamétre.: #####          focale..: #####           V.......: ###.###",
       {200, 1000, 1.25f},
       "Diamétre.:   200          focale..:  1000           V.......:   1.250"},
      {"Ray Cour.: #####          f/D.....: ##.##           p.......: ###.######",
       {2000, 5, 3.4167f},
       "Ray Cour.:  2000          f/D.....:  5.00           p.......:   3.416700"},
      {"Ray Cour.: #####          f/D.....: ##.##           p.......: ###.######",
       {123456, 100, 1000},
       "Ray Cour.: %123456          f/D.....: %100.00           p.......: %1000.000000"},
  };
  for (const TemplateCase& c : cases) {
    // front() on an empty vector is undefined, so the row without items shows 0 instead.
    SCOPED_TRACE(::testing::Message()
                 << '"' << c.tmpl << "\" with " << c.items.size() << " items, first "
                 << (c.items.empty() ? 0.0f : c.items.front()));
    EXPECT_EQ(utf8(formatTemplate(cp437(c.tmpl), c.items)), c.expected);
  }
}

TEST(NumberTemplate, PrintsPlainNumbers) {
  // Seven significant digits at most, with a blank or a minus in front and a blank behind.
  // 12345678 needs eight and goes to the exponent form; 9999999.5f is already 10000000 as a float,
  // hence 1E+07.
  const std::pair<float, const char*> cases[] = {
      {4, " 4 "},
      {-4, "-4 "},
      {0, " 0 "},
      {1234567, " 1234567 "},
      {12345678, " 1.234568E+07 "},
      {0.5f, " 0.5 "},
      {-2.7f, "-2.7 "},
      {1 / 3.0f, " 0.3333333 "},
      {0.1f, " 0.1 "},
      {9999999.5f, " 1E+07 "},
      {kInf, " ∞ "},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(utf8(formatPlainNumber(value)), expected);
  }
}

}  // namespace
}  // namespace couteau
