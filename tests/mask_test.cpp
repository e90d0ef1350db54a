/*
 * Drives the mask subcommand in process, as its command line would, for three diameters, expecting
 * status 0 each time and writing PDFs under /tmp/an.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mask.h"
#include "mirror_test.h"

namespace couteau {
namespace {

// Runs `couteau mask ARGS`; the exit status.
int runMask(std::vector<std::string> args) {
  CLI::App app;
  CLI::App* command = app.add_subcommand("mask");
  const std::function<int()> run = defineMask(*command);
  args.insert(args.begin(), "mask");
  // CLI11 reads a vector of arguments from its back, so the subcommand name has to end up last.
  std::reverse(args.begin(), args.end());
  app.parse(args);
  return run();
}

TEST(Mask, Draft) {
  std::filesystem::create_directories("/tmp/an");
  for (const auto& [d, name] : std::vector<std::pair<std::string, std::string>>{
           {"150", "m150"}, {"200", "m200"}, {"400", "m400"}}) {
    EXPECT_EQ(runMask({"--diameter", d, "--pdf", "/tmp/an/" + name + ".pdf"}), 0);
  }
}

}  // namespace
}  // namespace couteau
