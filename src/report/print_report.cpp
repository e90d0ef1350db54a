#include "report.h"

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

void printReport() {}

void printReportTail() {
  keyboard().pollKey();
}

}  // namespace couteau
