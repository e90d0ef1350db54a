#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace couteau {

// `couteau sheet`: its options, and what runs it.
std::function<int()> defineSheet(CLI::App& command);

}  // namespace couteau
