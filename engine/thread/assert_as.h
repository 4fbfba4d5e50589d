// A failed-assertion record whose expression text is given apart from the test, for checks
// whose code reads differently from the condition the log names (atomics, renamed locals).
#pragma once

#include "engine/base/log_wrapper.h"

#define UC_ASSERT_AS(cond, text)                                                             \
  do {                                                                                       \
    if (!(cond)) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, text); \
  } while (0)
