#include "nearest_float.h"

#include <clocale>
#include <cstdlib>

namespace couteau {

// One rounding, straight to the float; the point is the decimal point whatever locale a front
// end has set.
float nearestFloat(const std::string& decimal) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtof_l(decimal.c_str(), nullptr, cLocale);
}

}  // namespace couteau
