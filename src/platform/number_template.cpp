#include "number_template.h"

namespace couteau {}  // namespace couteau
