#include "analysis_report.h"

namespace couteau {

std::vector<FigurePoint> profilePoints(const Profile& profile) {
  std::vector<FigurePoint> points;
  // The pieces are quadratic: a few points each draw them smoothly.
  forEachProfilePoint(profile, [&](std::size_t piece, double r) {
    points.push_back({r, profile[piece].heightAt(r)});
  });
  return points;
}

}  // namespace couteau
