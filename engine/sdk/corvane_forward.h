// CORVANE_FORWARD: the event forwarders' one step, calling the registered sink or dropping the
// event when there is none.
#pragma once

#define CORVANE_FORWARD(sink, call) \
  do {                              \
    if (sink) sink->call;           \
  } while (0)
