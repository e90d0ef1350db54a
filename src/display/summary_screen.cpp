/*
 * Writes the precisions on rows 19 to 23 without clearing the screen, so what stands above them
 * stays.
 */
#include "results_screens.h"

#include <array>
#include <string_view>

#include "language.h"
#include "mirror_record.h"
#include "number_template.h"
#include "runtime.h"

namespace couteau {

std::string precisionText(float lambdaRatio, std::string_view multipleTemplate) {
  if (lambdaRatio > 1) {
    return formatTemplate("Lambda/###.#", std::array{lambdaRatio});
  }
  // A ratio of 0.5 gives 1 / 0.5 = 2 wavelengths. Zero, a negative ratio or NaN fails both tests
  // and gets the dashes, so the division never sees 0.
  if (lambdaRatio > 0) {
    return formatTemplate(multipleTemplate,
                          std::array{static_cast<float>(1 / Extended{lambdaRatio})});
  }
  return "-----";
}

void summaryScreen() {
  TextScreen& text = screen();
  text.locate(19, 28);
  text.printLine(screenText("-* RESUME DES CALCULS *-"));
  for (int type = 1; type <= 4; ++type) {
    // Columns 3, 23, 43 and 63, a 20-column share for each type.
    text.locate(21, 20 * type - 17);
    text.printUsing("P#: ", {static_cast<float>(type)});
    text.printLine(precisionText(mirrorTest.lambdaRatio[type], "###.# xLambda"));
  }
  text.locate(23, 3);
  text.print(fixedText("Parabole de la meilleure de type"));
  text.printNumber(mirrorTest.bestParabola);
  text.print(fixedText(" -> Precision:"));
  text.printLine(
      precisionText(mirrorTest.lambdaRatio[indexOf(mirrorTest.bestParabola)], "###.# x Lambda"));
}

}  // namespace couteau
