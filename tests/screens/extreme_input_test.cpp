#include <gtest/gtest.h>

#include <string>

#include "headless_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::runHeadless;

// Values typed far outside any mirror still lead through the table and the graph to the results
// menu: a zone whose place on the graph cannot be worked out gets no tick and no label.
TEST(ExtremeInput, GraphOfValuesOutOfAnyScale) {
  struct Case {
    const char* what;
    std::string keys;
    bool zoneLabels;  // on row 1 of the graph
  };
  const Case cases[] = {
      {"readings that overflow the reduction",
       std::string(33, '9') + "\n1\n\no" + std::string(11, '9') +
           "\n0\n0.00001\n10\n11\n12\n13\n10\n11\n12\n13\n1\n",
       true},
      {"an outermost radius too small to scale", "200\n2000\no\n1\n1e-45\no10\n11\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRun run;
    runHeadless(run, c.keys + "Vab");
    const std::size_t graph = run.find("Demi Profil de l'onde");
    ASSERT_LT(graph, run.screens.size());
    EXPECT_NE(run.last().text().find("I>mprimer le bulletin"), std::string::npos);
    EXPECT_EQ(run.row(graph, 1).find('H') != std::string::npos, c.zoneLabels) << run.row(graph, 1);
  }
}

}  // namespace
}  // namespace couteau
