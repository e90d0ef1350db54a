#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace couteau {

namespace {

constexpr int kWidth = Display::kWidth;
constexpr int kHeight = Display::kHeight;

// Ends farther than this are first clipped to a margin around the picture, so that stepping
// stays in 64-bit range; nearer ends are stepped exactly.
constexpr long double kFar = 1 << 20;
constexpr long double kMargin = 16;

struct Segment {
  std::int64_t x1, y1, x2, y2;
};

// Cuts the segment to the box (Liang-Barsky); false when nothing of it lies inside. A cut end
// takes the edge's own value on the axis of that edge: computing it from the far end would
// lose every digit when that end is huge.
bool clipToBox(long double& x1, long double& y1, long double& x2, long double& y2) {
  const long double edges[] = {-kMargin, kWidth - 1 + kMargin, -kMargin, kHeight - 1 + kMargin};
  const long double dx = x2 - x1, dy = y2 - y1;
  const long double p[] = {-dx, dx, -dy, dy};
  const long double q[] = {x1 - edges[0], edges[1] - x1, y1 - edges[2], edges[3] - y1};
  long double enter = 0, leave = 1;
  int enterEdge = -1, leaveEdge = -1;
  for (int edge = 0; edge < 4; ++edge) {
    if (p[edge] == 0) {
      if (q[edge] < 0) {
        return false;
      }
      continue;
    }
    const long double t = q[edge] / p[edge];
    if (p[edge] < 0 && t > enter) {
      enter = t;
      enterEdge = edge;
    } else if (p[edge] > 0 && t < leave) {
      leave = t;
      leaveEdge = edge;
    }
  }
  if (enter > leave) {
    return false;
  }
  const auto cut = [&](long double t, int edge, long double& x, long double& y) {
    if (edge < 2) {
      x = edges[edge];
      y = std::clamp(y1 + t * dy, edges[2], edges[3]);
    } else {
      x = std::clamp(x1 + t * dx, edges[0], edges[1]);
      y = edges[edge];
    }
  };
  long double startX = x1, startY = y1;
  if (enterEdge >= 0) {
    cut(enter, enterEdge, startX, startY);
  }
  if (leaveEdge >= 0) {
    cut(leave, leaveEdge, x2, y2);
  }
  x1 = startX;
  y1 = startY;
  return true;
}

// The pixel ends of a line given in floats; none when a coordinate is not finite or the line
// passes nowhere near the picture.
std::optional<Segment> pixelSegment(float x1, float y1, float x2, float y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
#ifdef COUTEAU_FUZZ
    // The screens keep their coordinates finite; under fuzzing one that is not is their fault.
    std::abort();
#endif
    return std::nullopt;
  }
  long double ends[] = {std::nearbyint(x1), std::nearbyint(y1), std::nearbyint(x2),
                        std::nearbyint(y2)};
  if (std::any_of(std::begin(ends), std::end(ends),
                  [](long double v) { return std::fabs(v) > kFar; })) {
    if (!clipToBox(ends[0], ends[1], ends[2], ends[3])) {
      return std::nullopt;
    }
    for (long double& end : ends) {
      end = std::nearbyint(end);
    }
  }
  return Segment{static_cast<std::int64_t>(ends[0]), static_cast<std::int64_t>(ends[1]),
                 static_cast<std::int64_t>(ends[2]), static_cast<std::int64_t>(ends[3])};
}

// Steps of a Bresenham line, counted from the first end, that fall on the picture: calls
// plot(x, y, step). Only the steps whose major coordinate lies on the picture are visited,
// the minor one coming from the step number (the error term rounded, halves away from the
// first end), so a long line costs no more than one across the picture.
template <typename Plot>
void walk(const Segment& s, Plot plot) {
  const std::int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const std::int64_t majorStart = alongX ? s.x1 : s.y1;
  const std::int64_t minorStart = alongX ? s.y1 : s.x1;
  const std::int64_t majorDelta = alongX ? dx : dy;
  const std::int64_t minorDelta = alongX ? dy : dx;
  const std::int64_t majorSize = alongX ? kWidth : kHeight;
  const std::int64_t minorSize = alongX ? kHeight : kWidth;
  const std::int64_t steps = std::abs(majorDelta), rise = std::abs(minorDelta);
  const std::int64_t majorSign = majorDelta < 0 ? -1 : 1;
  const std::int64_t minorSign = minorDelta < 0 ? -1 : 1;
  std::int64_t first = 0, last = steps;
  if (majorSign > 0) {
    first = std::max(first, -majorStart);
    last = std::min(last, majorSize - 1 - majorStart);
  } else {
    first = std::max(first, majorStart - (majorSize - 1));
    last = std::min(last, majorStart);
  }
  for (std::int64_t step = first; step <= last; ++step) {
    const std::int64_t major = majorStart + majorSign * step;
    const std::int64_t offset = steps == 0 ? 0 : (2 * step * rise + steps) / (2 * steps);
    const std::int64_t minor = minorStart + minorSign * offset;
    if (minor < 0 || minor >= minorSize) {
      continue;
    }
    const int x = static_cast<int>(alongX ? major : minor);
    const int y = static_cast<int>(alongX ? minor : major);
    plot(x, y, step);
  }
}

}  // namespace

void Graphics::line(float x1, float y1, float x2, float y2) {
  if (const auto segment = pixelSegment(x1, y1, x2, y2)) {
    walk(*segment, [this](int x, int y, std::int64_t) { display_.setPixel(x, y); });
  }
}

void Graphics::dottedLine(float x1, float y1, float x2, float y2, std::uint16_t style) {
  if (const auto segment = pixelSegment(x1, y1, x2, y2)) {
    walk(*segment, [this, style](int x, int y, std::int64_t step) {
      if ((style >> (15 - step % 16) & 1) != 0) {
        display_.setPixel(x, y);
      }
    });
  }
}

void Graphics::point(float x, float y) {
  line(x, y, x, y);
}

void Graphics::fill(int seedX, int seedY, std::span<const std::uint8_t> tileRows) {
  if (seedX < 0 || seedX >= kWidth || seedY < 0 || seedY >= kHeight || tileRows.empty() ||
      display_.pixel(seedX, seedY)) {
    return;
  }
  // The region is every background pixel reached from the seed, taken a row's run at a time; a
  // pixel is looked at once, so the pixels painted on the way never bound it and the tile's
  // dark pixels are not revisited.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(kWidth * kHeight));
  const auto open = [&](int x, int y) {
    return seen[static_cast<std::size_t>(y * kWidth + x)] == 0 && !display_.pixel(x, y);
  };
  std::vector<std::pair<int, int>> pending{{seedX, seedY}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (!open(x, y)) {
      continue;
    }
    int left = x;
    while (left > 0 && open(left - 1, y)) {
      --left;
    }
    int right = x;
    while (right < kWidth - 1 && open(right + 1, y)) {
      ++right;
    }
    const std::uint8_t row = tileRows[static_cast<std::size_t>(y) % tileRows.size()];
    for (int i = left; i <= right; ++i) {
      seen[static_cast<std::size_t>(y * kWidth + i)] = 1;
      if ((row >> (7 - i % 8) & 1) != 0) {
        display_.setPixel(i, y);
      }
    }
    // The start of every run of the rows above and below that touches this one.
    for (const int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= kHeight) {
        continue;
      }
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        const bool here = open(i, ny);
        if (here && !inRun) {
          pending.emplace_back(i, ny);
        }
        inRun = here;
      }
    }
  }
}

}  // namespace couteau
