#pragma once

namespace couteau {

// Four solid lines around the rectangle from (left, top) to (right, bottom), in pixels.
void drawFrame(float left, float top, float right, float bottom);

}  // namespace couteau
