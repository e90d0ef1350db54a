#include "printer.h"

namespace couteau {

std::string_view faultMessage(PrinterFault) {
  return "Erreur";
}

void Printer::endPass() {
  sink_.passEnds();
}

}  // namespace couteau
