#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "printable_stream.h"

namespace couteau {
namespace {

// What reaches the stream of its writes, each flushed as the standard error flushes them: a
// character cut between two writes passes whole, one never ended shows as '?', and the stream
// writes its own way again once the scope is gone.
TEST(PrintableStream, WritesWhatReachesItPrintable) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::string written;
  };
  const Case cases[] = {
      {"plain", {"couteau: ", "fichier.toml", "\n"}, "couteau: fichier.toml\n"},
      {"controls",
       {"ok\x1b[5m.toml: \xc2",
        "\x9b"
        "2J\n"},
       "ok\\u001b[5m.toml: \\u009b2J\n"},
      {"reordering", {"a\u202eb\n"}, "a\\u202eb\n"},
      {"cut character", {"Diam\xc3", "\xa9tre\xe2\x80", "\xae\n"}, "Diam\xc3\xa9tre\\u202e\n"},
      {"never ended", {"fin \xe2\x80"}, "fin ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    out << std::unitbuf;
    {
      const PrintableStream printable(out);
      for (const std::string& write : c.writes) {
        out << write;
      }
    }
    EXPECT_EQ(out.str(), c.written);
    out << "\x1b";
    EXPECT_EQ(out.str(), c.written + "\x1b");
  }
}

}  // namespace
}  // namespace couteau
