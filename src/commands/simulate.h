#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace couteau {

// `couteau simulate`: its options, and what runs it.
std::function<int()> defineSimulate(CLI::App& command);

}  // namespace couteau
