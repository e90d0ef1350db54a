#pragma once

#include <cairo.h>

#include <vector>

#include "mask_drawing.h"

namespace couteau {

// The lines and texts of a sheet laid out in mm, in black, as they are given.
void drawSheetMarks(cairo_t* cr,
                    const std::vector<SheetLine>& lines,
                    const std::vector<SheetText>& texts);

}  // namespace couteau
