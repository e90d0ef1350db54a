#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace couteau::testing {

// Permission bits do not stop root, so as root the work is done by a child that has become an
// ordinary user (nobody). The child's exit status, the work's result; none when it could not
// become one.
inline std::optional<int> exitStatusAsOrdinaryUser(const std::function<int()>& work) {
  constexpr int kNoUserSwitch = 100;
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "cannot fork";
    return -1;
  }
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(kNoUserSwitch);
    }
    _exit(work());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child did not exit";
    return -1;
  }
  if (WEXITSTATUS(status) == kNoUserSwitch) {
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

}  // namespace couteau::testing
