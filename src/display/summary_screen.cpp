#include "results_screens.h"

#include <string_view>

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

namespace {

// A ratio above 1 reads as a fraction of the wavelength, one up to 1 as a multiple of it; a
// candidate that was not tried (ratio 0) has no precision to show.
void printPrecision(float lambdaRatio, std::string_view multipleTemplate) {
  if (lambdaRatio > 1) {
    screen().printUsingLine("Lambda/###.#", {lambdaRatio});
  } else if (lambdaRatio > 0) {
    screen().printUsingLine(multipleTemplate, {static_cast<float>(1 / Extended{lambdaRatio})});
  } else {
    screen().printLine("-----");
  }
}

}  // namespace

void summaryScreen() {
  TextScreen& text = screen();
  text.locate(19, 28);
  text.printLine("-* RESUME DES CALCULS *-");
  for (int type = 1; type <= 4; ++type) {
    text.locate(21, 20 * type - 17);
    text.printUsing("P#: ", {static_cast<float>(type)});
    printPrecision(mirrorTest.lambdaRatio[static_cast<std::size_t>(type)], "###.# xLambda");
  }
  text.locate(23, 3);
  text.print("Parabole de la meilleure de type");
  text.printNumber(mirrorTest.bestParabola);
  text.print(" -> Precision:");
  printPrecision(mirrorTest.lambdaRatio[static_cast<std::size_t>(indexOf(mirrorTest.bestParabola))],
                 "###.# x Lambda");
}

}  // namespace couteau
