/*
 * Keeps the pointer through which the program reaches its current services, and runs a session
 * with it set.
 */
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

std::optional<int> runSession(Display& display, Devices devices, void (*part)()) {
  Runtime session(display, devices);
  // Declared after the session, so destroyed before it: the pointer never outlives its runtime.
  const RuntimeScope scope(session);
  try {
    part();
  } catch (const OutsideStop& stop) {
    return stop.exitStatus;
  }
  return std::nullopt;
}

}  // namespace couteau
