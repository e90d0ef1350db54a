/*
 * Hands out the scripted keys in order, and throws OutsideStop once none is left.
 */
#include "headless.h"

namespace couteau {

void ScriptedKeys::present(WaitKind kind) {
  if (onPresent_) {
    onPresent_(kind, next_);
  }
}

Key ScriptedKeys::nextKey() {
  if (next_ == keys_.size()) {
    throw OutsideStop{0};
  }
  return keys_[next_++];
}

}  // namespace couteau
