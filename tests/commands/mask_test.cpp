#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "command_options.h"
#include "mask.h"
#include "mask_report.h"
#include "measurement.h"
#include "mirror_record.h"

namespace couteau {
namespace {

TEST(Mask, DefaultEdgesAreTheEntrysZones) {
  mirrorTest.diameter = 123;
  mirrorTest.zoneCount = 2;
  const std::vector<std::pair<float, std::vector<double>>> cases{
      {150, {26.25f, 55.75f, 75}},
      {200, {36, 66, 83, 100}},
      {250, {39, 71.5f, 92.5f, 110, 125}},
      {300, {33.83f, 80.51f, 108.72f, 131, 150}},
      {406, {70.7f, 108.4f, 136, 159, 182, 203}},
  };
  for (const auto& [diameter, edges] : cases) {
    EXPECT_EQ(defaultMaskEdges(diameter), edges) << diameter;
  }
  const std::vector<double> scaled = defaultMaskEdges(500);
  ASSERT_EQ(scaled.size(), 6u);
  EXPECT_NEAR(scaled.back(), 250, 1e-4);
  // The record is as it was.
  EXPECT_EQ(mirrorTest.diameter, 123);
  EXPECT_EQ(mirrorTest.zoneCount, 2);
  mirrorTest = MirrorTest{};
}

// Scaled in the record's float figures, the last edge may round a hair beyond the mirror's
// (203.2 mm gives 101.600006): the mask and the sheet would then refuse the program's own zones.
TEST(Mask, DefaultEdgesStayWithinTheMirror) {
  for (int tenths = 500; tenths <= 10000; ++tenths) {
    const double diameter = tenths / 10.0;
    const std::vector<double> edges = defaultMaskEdges(diameter);
    ASSERT_FALSE(edges.empty());
    ASSERT_LE(edges.back(), diameter / 2) << diameter;
    Measurement mirror;
    mirror.diameterMm = diameter;
    mirror.radiusMm = 10 * diameter;
    mirror.zonesMm = {0};
    mirror.zonesMm.insert(mirror.zonesMm.end(), edges.begin(), edges.end());
    mirror.readingsMm = {std::vector<double>(edges.size(), 0.0)};
    ASSERT_FALSE(measurementProblem(mirror)) << diameter;
    ASSERT_NO_THROW(maskSheet(diameter, edges, kA4)) << diameter;
  }
  EXPECT_EQ(defaultMaskEdges(203.2).back(), 101.6);
  mirrorTest = MirrorTest{};
}

// Each label's box, from the advances of DejaVu Sans (measured with cairo: digits 0.636 of the
// size, the blank and the point 0.318, the hyphen 0.361; digits rise 0.742 of it above the
// baseline and dip 0.014 below), stands inside the mirror's outline, clear of its line.
TEST(Mask, LabelsInsideTheOutline) {
  const auto em = [](char c) { return c == ' ' || c == '.' ? 0.318 : c == '-' ? 0.361 : 0.636; };
  std::vector<std::pair<double, std::vector<double>>> cases;
  for (const float diameter : {100.0f, 150.0f, 200.0f, 250.0f, 300.0f, 406.0f, 500.0f}) {
    cases.emplace_back(diameter, defaultMaskEdges(diameter));
  }
  for (const int zones : {2, 3, 5, 8}) {
    cases.emplace_back(200, equalAreaEdges(200, zones));
  }
  for (const auto& [diameter, edges] : cases) {
    const MaskSheet sheet = maskSheet(diameter, edges);
    int labels = 0;
    for (const SheetText& text : sheet.texts) {
      if (text.text.find(" - ") == std::string::npos) {
        continue;
      }
      ++labels;
      double widthMm = 0;
      for (const char c : text.text) {
        widthMm += em(c) * text.sizeMm;
      }
      for (const double x : {text.at.xMm - widthMm / 2, text.at.xMm + widthMm / 2}) {
        for (const double y :
             {text.at.yMm - 0.742 * text.sizeMm, text.at.yMm + 0.014 * text.sizeMm}) {
          EXPECT_LT(std::hypot(x - sheet.centre.xMm, y - sheet.centre.yMm),
                    sheet.mirrorRadiusMm - 0.25)
              << diameter << " mm, " << edges.size() << " zones: " << text.text;
        }
      }
    }
    EXPECT_EQ(labels, 2 * std::ssize(edges)) << diameter;
  }
}

// The papers by name, in either case, and none other.
TEST(Mask, PaperNames) {
  const struct {
    const char* name;
    const PaperSize& paper;
  } cases[] = {{"a4", kA4}, {"A4", kA4},         {"a3", kA3},
               {"A3", kA3}, {"letter", kLetter}, {"LETTER", kLetter}};
  for (const auto& c : cases) {
    const PaperSize paper = paperOption(c.name);
    EXPECT_EQ(paper.name, c.paper.name) << c.name;
    EXPECT_EQ(paper.widthMm, c.paper.widthMm) << c.name;
    EXPECT_EQ(paper.heightMm, c.paper.heightMm) << c.name;
  }
  EXPECT_EQ(paperOption("A3").name, "A3");
  EXPECT_EQ(paperOption("LETTER").widthMm, 215.9);
  EXPECT_THROW(paperOption("A5"), std::invalid_argument);
  EXPECT_THROW(paperOption("a"), std::invalid_argument);
  EXPECT_THROW(paperOption("A4 "), std::invalid_argument);
}

}  // namespace
}  // namespace couteau
