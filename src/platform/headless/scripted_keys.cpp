#include "headless.h"

namespace couteau {

void ScriptedKeys::waitStarts(WaitKind) {
  if (dumper_ != nullptr) {
    dumper_->dump(display_);
  }
}

Key ScriptedKeys::nextKey() {
  if (next_ == keys_.size()) {
    throw OutsideStop{0};
  }
  return keys_[next_++];
}

}  // namespace couteau
