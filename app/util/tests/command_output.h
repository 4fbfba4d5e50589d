// Runs an outside program of the tests (coreutils, openssl, python3) through the shell and
// answers its standard output; false when it could not run or failed, which fails the test under
// CORVANE_REQUIRE_PEERS and skips it otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace peltrix_util_test {

inline bool RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) output.append(chunk, n);
  const int status = pclose(pipe);
  if (status == 0) return true;
  if (std::getenv("CORVANE_REQUIRE_PEERS") != nullptr) ADD_FAILURE() << "failed: " << command;
  return false;
}

#define RUN_OR_SKIP(command, output)                                               \
  do {                                                                             \
    if (!peltrix_util_test::RunCommand(command, output)) GTEST_SKIP() << (command); \
  } while (0)

}  // namespace peltrix_util_test
