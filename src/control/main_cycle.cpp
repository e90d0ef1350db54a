#include "main_cycle.h"

#include <string>

#include "entry.h"
#include "language.h"
#include "mirror_record.h"
#include "reduction.h"
#include "report.h"
#include "results_screens.h"
#include "runtime.h"

namespace couteau {

namespace {

enum class Step { Parameters, Readings, ResultsStage };

void pollIntoInputText() {
  mirrorTest.inputText = keyboard().pollKey();
}

Step summaryMenu() {
  screen().locate(25, 1);
  screen().print(
      screenText(" I>mprimer et visualiser       V>isualiser      R>entrer de nouvelles données"));
  mirrorTest.printRequested = 0;
  for (;;) {
    pollIntoInputText();
    const std::string& key = mirrorTest.inputText;
    // TRANSLATORS: the keys of the menu's three words, I>mprimer (print, then view),
    // V>isualiser (view) and R>entrer (type new readings).
    if (isAnswer(key, "summary menu", "i")) {
      mirrorTest.printRequested = 1;
      return Step::ResultsStage;
    }
    if (isAnswer(key, "summary menu", "v")) {
      return Step::ResultsStage;
    }
    if (isAnswer(key, "summary menu", "r")) {
      return Step::Readings;
    }
  }
}

// A printer fault stops the printing pass where it stands; the test is kept and the results
// menu, from which the report can be printed again, follows a key.
void showPrinterFault(const PrinterError& error) {
  screen().locate(25, 1);
  screen().print(faultMessage(error.fault));
  pollIntoInputText();
}

void resultsStage() {
  try {
    if (mirrorTest.printRequested == 1 && mirrorTest.clientRef.empty()) {
      screen().locate(25, 1);
      screen().print(std::string(79, ' '));
      screen().locate(25, 1);
      mirrorTest.clientRef = keyboard().readLine(fixedText("Ref Client:"));
      testLog().clientRefTyped();
    }
    tableScreen();  // opens the printing pass when one is asked
    graphScreen();
    if (mirrorTest.printRequested == 1) {
      endPrintingPass();
    } else {
      pollIntoInputText();
    }
  } catch (const PrinterError& error) {
    showPrinterFault(error);
  }
}

Step resultsMenu() {
  screen().clear();
  screen().printLine(
      screenText("Vous pouvez: R>entrer de nouvelles données (diamétre et rayon de courbure)"));
  screen().printLine(screenText("             I>mprimer le bulletin"));
  screen().printLine(screenText("             V>isualiser encore"));
  for (;;) {
    pollIntoInputText();
    const std::string& key = mirrorTest.inputText;
    // TRANSLATORS: the keys of the menu's three words, R>entrer (a new mirror), I>mprimer
    // (print again) and V>isualiser (view again).
    if (isAnswer(key, "results menu", "r")) {
      return Step::Parameters;
    }
    if (isAnswer(key, "results menu", "i")) {
      mirrorTest.printRequested = 1;
      return Step::ResultsStage;
    }
    if (isAnswer(key, "results menu", "v")) {
      mirrorTest.printRequested = 0;
      return Step::ResultsStage;
    }
  }
}

}  // namespace

void mainCycle() {
  screen().clear();
  Step step = Step::Parameters;
  for (;;) {
    switch (step) {
      case Step::Parameters:
        parametersScreen();
        step = Step::Readings;
        break;
      case Step::Readings:
        readingsScreen();
        reduceZones();
        mirrorTest.clientRef.clear();
        testLog().reduced();
        summaryScreen();
        step = summaryMenu();
        break;
      case Step::ResultsStage:
        resultsStage();
        step = resultsMenu();
        break;
    }
  }
}

}  // namespace couteau
