/*
 * Hands out the keys in order; next_ counts those already taken, until OutsideStop is thrown.
 */
#include "headless.h"

namespace couteau {

void ScriptedKeys::waitStarts(WaitKind kind) {
  if (onWait_) {
    onWait_(kind, next_);
  }
}

Key ScriptedKeys::nextKey() {
  if (next_ == keys_.size()) {
    throw OutsideStop{0};
  }
  return keys_[next_++];
}

}  // namespace couteau
