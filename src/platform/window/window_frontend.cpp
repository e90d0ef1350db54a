#include "window_frontend.h"

namespace couteau {

std::unique_ptr<WindowFrontend> WindowFrontend::open(const Display&, std::string& error) {
  error = "the window front end is not ready yet";
  return nullptr;
}

}  // namespace couteau
