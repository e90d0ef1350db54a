#include "subcommands.h"

#include <vector>

#include "analyse.h"
#include "history.h"
#include "mask.h"
#include "simulate.h"

namespace couteau {

std::span<const Subcommand> subcommands() {
  static const std::vector<Subcommand> table{
      {"analyse",
       "figures of merit of a test of the journal or a test file, or of several averaged",
       defineAnalyse},
      {"history", "one line per test of the journal, newest last", defineHistory},
      {"mask", "a Couder mask for the mirror, as a PDF to print at 100 %", defineMask},
      {"simulate",
       "what the tester and the star show of a test's mirror, beside the perfect target",
       defineSimulate},
  };
  return table;
}

}  // namespace couteau
