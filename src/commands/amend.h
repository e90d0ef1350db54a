#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace couteau {

// `couteau amend`: its options, and what runs it.
std::function<int()> defineAmend(CLI::App& command);

}  // namespace couteau
