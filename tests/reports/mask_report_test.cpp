#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "mask_report.h"

namespace couteau {
namespace {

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

// A4 pages by default, the paper of home printers, or the paper asked for: one when the mask
// fits in its printable part (A4 190 by 277 mm, A3 277 by 400 mm, Letter 195.9 by 259.4 mm),
// else as many as it takes, up to 100 (a mirror of 2 m on A4).
TEST(Mask, Pages) {
  const PaperSize& a3 = kA3;
  const PaperSize& letter = kLetter;
  const struct {
    double diameter;
    const PaperSize& paper;
    std::size_t pages;
  } cases[] = {{150, kA4, 1},    {166, kA4, 1},     {167, kA4, 2},    {200, kA4, 2},
               {250, kA4, 4},    {400, kA4, 6},     {600, kA4, 12},   {2000, kA4, 96},
               {200, a3, 1},     {253, a3, 1},      {254, a3, 2},     {400, a3, 4},
               {171, letter, 1}, {172, letter, 2},  {200, letter, 2}, {202, letter, 4},
               {3000, a3, 96},   {1800, letter, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper.name);
    const MaskSheet sheet = maskSheet(c.diameter, equalAreaEdges(c.diameter, 3), c.paper);
    ASSERT_EQ(sheet.pages.size(), c.pages) << c.diameter;
    for (const SheetPage& page : sheet.pages) {
      EXPECT_EQ(page.widthMm, c.paper.widthMm) << c.diameter;
      EXPECT_EQ(page.heightMm, c.paper.heightMm) << c.diameter;
    }
  }
  for (const double diameter : {2100.0, 1e6, 1e300}) {
    EXPECT_THROW(maskSheet(diameter, equalAreaEdges(diameter, 3)), std::invalid_argument)
        << diameter;
  }
  try {
    maskSheet(3100, equalAreaEdges(3100, 3), a3);
    ADD_FAILURE() << "a mask of 3.1 m on A3";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "the mask of a mirror of 3100 mm would take more than 100 A3 pages (108)");
  }
  // Neighbouring pages share the marks along their common edge.
  for (const PaperSize& paper : {kA4, a3}) {
    const MaskSheet sheet = maskSheet(600, equalAreaEdges(600, 3), paper);
    const auto shares = [&](std::size_t a, std::size_t b) {
      int shared = 0;
      for (const SheetPoint& p : sheet.pages[a].alignmentMarks) {
        for (const SheetPoint& q : sheet.pages[b].alignmentMarks) {
          shared += std::hypot(p.xMm - q.xMm, p.yMm - q.yMm) < 1e-9 ? 1 : 0;
        }
      }
      return shared;
    };
    // Four pages across on A4, three on A3.
    const std::size_t across = paper.name == "A4" ? 4 : 3;
    EXPECT_EQ(shares(0, 1), 2) << paper.name;           // side by side
    EXPECT_EQ(shares(0, across), 2) << paper.name;      // one above the other
    EXPECT_EQ(shares(0, across + 1), 1) << paper.name;  // corner to corner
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
