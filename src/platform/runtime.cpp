#include "runtime.h"

#include <cassert>

namespace couteau {

namespace {
Runtime* current = nullptr;
}

Runtime& runtime() {
  assert(current != nullptr);
  return *current;
}

RuntimeScope::RuntimeScope(Runtime& runtime) : previous_(current) {
  current = &runtime;
}

RuntimeScope::~RuntimeScope() {
  current = previous_;
}

}  // namespace couteau
