#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace couteau {

// `couteau compare`: its options, and what runs it.
std::function<int()> defineCompare(CLI::App& command);

}  // namespace couteau
