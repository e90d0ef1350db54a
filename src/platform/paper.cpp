#include "paper.h"

namespace couteau {}  // namespace couteau
