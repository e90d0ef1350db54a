/*
 * Draws the sides end to end, each from the corner where the last stopped.
 */
#include "frame.h"

#include "runtime.h"

namespace couteau {

void drawFrame(float left, float top, float right, float bottom) {
  graphics().line(left, top, right, top);
  graphics().line(right, top, right, bottom);
  graphics().line(right, bottom, left, bottom);
  graphics().line(left, bottom, left, top);
}

}  // namespace couteau
