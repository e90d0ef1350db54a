#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "mask.h"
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

TEST(Mask, EqualAreaEdges) {
  const std::vector<double> edges = equalAreaEdges(200, 4);
  ASSERT_EQ(edges.size(), 4u);
  double inner = 0;
  for (const double edge : edges) {
    EXPECT_NEAR(edge * edge - inner * inner, 100.0 * 100 / 4, 1e-9);
    inner = edge;
  }
}

// Each zone's two openings lie between its radii, one each side of the centre, zones 1 and 3
// above the diameter and zone 2 below.
TEST(Mask, OpeningsAlternateBetweenTheZoneRadii) {
  const std::vector<double> edges{36, 66, 83, 100};
  const MaskSheet sheet = maskSheet(200, edges);
  ASSERT_EQ(sheet.openings.size(), 8u);
  double inner = 0;
  for (std::size_t zone = 0; zone < edges.size(); ++zone) {
    for (std::size_t side = 0; side < 2; ++side) {
      const auto& opening = sheet.openings[2 * zone + side];
      for (const SheetPoint& point : opening) {
        const double x = point.xMm - sheet.centre.xMm;
        const double y = sheet.centre.yMm - point.yMm;
        const double r = std::hypot(x, y);
        EXPECT_GE(r, inner - 1e-9) << zone;
        EXPECT_LE(r, edges[zone] + 1e-9) << zone;
        EXPECT_GT(side == 0 ? x : -x, 0) << zone;
        EXPECT_GT(zone % 2 == 0 ? y : -y, 0) << zone;
      }
    }
    inner = edges[zone];
  }
}

// A4 pages only, the paper of home printers: one when the mask fits in its printable part
// (190 by 277 mm), else as many as it takes, up to 100 (a mirror of 2 m).
TEST(Mask, Pages) {
  const struct {
    double diameter;
    std::size_t pages;
  } cases[] = {{150, 1}, {166, 1}, {167, 2}, {200, 2}, {250, 4}, {400, 6}, {600, 12}, {2000, 96}};
  for (const auto& c : cases) {
    const MaskSheet sheet = maskSheet(c.diameter, equalAreaEdges(c.diameter, 3));
    ASSERT_EQ(sheet.pages.size(), c.pages) << c.diameter;
    for (const SheetPage& page : sheet.pages) {
      EXPECT_EQ(page.widthMm, 210) << c.diameter;
      EXPECT_EQ(page.heightMm, 297) << c.diameter;
    }
  }
  for (const double diameter : {2100.0, 1e6, 1e300}) {
    EXPECT_THROW(maskSheet(diameter, equalAreaEdges(diameter, 3)), std::invalid_argument)
        << diameter;
  }
  // Neighbouring pages share the marks along their common edge.
  const MaskSheet sheet = maskSheet(400, equalAreaEdges(400, 3));
  const auto shares = [&](std::size_t a, std::size_t b) {
    int shared = 0;
    for (const SheetPoint& p : sheet.pages[a].alignmentMarks) {
      for (const SheetPoint& q : sheet.pages[b].alignmentMarks) {
        shared += std::hypot(p.xMm - q.xMm, p.yMm - q.yMm) < 1e-9 ? 1 : 0;
      }
    }
    return shared;
  };
  EXPECT_EQ(shares(0, 1), 2);  // side by side
  EXPECT_EQ(shares(0, 3), 2);  // one above the other
  EXPECT_EQ(shares(0, 4), 1);  // corner to corner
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

TEST(Mask, Refusals) {
  const std::vector<std::vector<double>> cases{{},        {30, 20}, {30, 30},
                                               {50, 101}, {2, 50},  {-5, 50}};
  for (const auto& edges : cases) {
    EXPECT_THROW(maskSheet(200, edges), std::invalid_argument) << edges.size();
  }
}

}  // namespace
}  // namespace couteau
