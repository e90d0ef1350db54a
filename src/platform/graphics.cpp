#include "graphics.h"

namespace couteau {}  // namespace couteau
