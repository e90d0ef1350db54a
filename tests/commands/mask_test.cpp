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

TEST(Mask, Pages) {
  const struct {
    double diameter;
    std::size_t pages;
    double widthMm;
  } cases[] = {{150, 1, 210}, {200, 1, 297}, {250, 1, 297}, {400, 6, 210}, {600, 12, 210}};
  for (const auto& c : cases) {
    const MaskSheet sheet = maskSheet(c.diameter, equalAreaEdges(c.diameter, 3));
    ASSERT_EQ(sheet.pages.size(), c.pages) << c.diameter;
    EXPECT_EQ(sheet.pages.front().widthMm, c.widthMm) << c.diameter;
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

TEST(Mask, Refusals) {
  const std::vector<std::vector<double>> cases{{},        {30, 20}, {30, 30},
                                               {50, 101}, {2, 50},  {-5, 50}};
  for (const auto& edges : cases) {
    EXPECT_THROW(maskSheet(200, edges), std::invalid_argument) << edges.size();
  }
}

}  // namespace
}  // namespace couteau
