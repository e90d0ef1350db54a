#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace couteau {

// `couteau analyse`: its options, and what runs it.
std::function<int()> defineAnalyse(CLI::App& command);

}  // namespace couteau
