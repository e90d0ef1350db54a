#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "module.h"
#include "temp_folder.h"

namespace couteau {
namespace {

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// This test's own program is an ELF file as a module is: whole it passes, and cut anywhere,
// as a copy that stopped short or a disk that filled, it is refused before it is mapped.
TEST(ModuleFile, CutShortIsRefused) {
  const testing::TempFolder folder;
  const std::string whole = contentsOf("/proc/self/exe");
  ASSERT_GT(whole.size(), 20000u);
  const std::filesystem::path copy = folder.path() / "copy.so";
  const auto written = [&](std::size_t size) {
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
    return copy.string();
  };
  EXPECT_EQ(moduleFileProblem(written(whole.size())), "");
  for (const std::size_t size : {std::size_t{1}, std::size_t{4}, std::size_t{63}, std::size_t{64},
                                 std::size_t{20000}, whole.size() / 2, whole.size() - 1}) {
    const std::string problem = moduleFileProblem(written(size));
    EXPECT_EQ(problem.rfind("cut short: " + std::to_string(size) + " bytes where", 0), 0u)
        << size << ": " << problem;
  }
}

// A file emptied is one cut short at its first byte; a FIFO is refused, not waited on.
TEST(ModuleFile, NotAModule) {
  const testing::TempFolder folder;
  std::ofstream(folder.path() / "text.so") << "not a module\n";
  std::ofstream(folder.path() / "empty.so") << "";
  std::filesystem::create_directory(folder.path() / "folder.so");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.so").c_str(), 0600), 0);
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"text.so", "not an ELF file"},
               {"empty.so", "cut short: 0 bytes where its headers need 64"},
               {"folder.so", "not a regular file"},
               {"fifo.so", "not a regular file"},
               {"missing.so", "No such file or directory"}};
  for (const auto& c : cases) {
    EXPECT_EQ(moduleFileProblem((folder.path() / c.name).string()), c.problem) << c.name;
  }
}

}  // namespace
}  // namespace couteau
