#include "headless.h"

namespace couteau {

void ScreenDumper::dump(const Display&) {}

}  // namespace couteau
