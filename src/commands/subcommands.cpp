/*
 * Builds the table that ties each command's name and translated summary to the function defining
 * its options.
 */
#include "subcommands.h"

#include <vector>

#include "add.h"
#include "amend.h"
#include "analyse.h"
#include "compare.h"
#include "export.h"
#include "history.h"
#include "language.h"
#include "mask.h"
#include "sheet.h"
#include "simulate.h"

namespace couteau {

// The summaries are translated anew on each call, so the language has to be chosen before calling;
// a list kept from earlier would stay in the earlier language. Each name points at a string
// literal and so outlives the list. Only the address of a define function is stored: nothing is
// defined until the command line parser calls it. A new command needs its header above and one
// entry here.
std::vector<Subcommand> subcommands() {
  // TRANSLATORS: the commands' lines in the list of --help, and the first line of each
  // command's --help.
  return {
      {"add", translated("adds test files to the journal, each as a test of its own"), defineAdd},
      {"amend",
       translated("leaves readings of a journal's test out of every figure, or puts them back"),
       defineAmend},
      {"analyse",
       translated(
           "figures of merit of a test of the journal or a test file, or of several averaged"),
       defineAnalyse},
      {"compare",
       translated("what changed between two tests: the difference of their wavefronts, the "
                  "change of their figures"),
       defineCompare},
      {"export", translated("a test of the journal as a test file, or its zones as CSV"),
       defineExport},
      {"history", translated("one line per test of the journal, newest last"), defineHistory},
      {"mask", translated("a Couder mask for the mirror, as a PDF to print at 100 %"), defineMask},
      {"sheet",
       translated(
           "a data sheet to fill in at the tester: each zone's expected reading and its band"),
       defineSheet},
      {"simulate",
       translated("what the tester and the star show of a test's mirror, beside the perfect "
                  "target"),
       defineSimulate},
  };
}

}  // namespace couteau
