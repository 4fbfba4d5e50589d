// REQUIRE_PROGRAM(name): the first line of a GoogleTest case that needs an outside program on the
// PATH; without it the case fails when CORVANE_REQUIRE_PEERS is set (./test.sh) and is skipped
// otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/media_interop/run_program.h"

#define REQUIRE_PROGRAM(name)                                               \
  do {                                                                      \
    if (!media_interop::ProgramAvailable(name)) {                           \
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: " name; \
      GTEST_SKIP() << "peer missing: " name;                                \
    }                                                                       \
  } while (0)
