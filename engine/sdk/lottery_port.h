// ILotteryPort: the lottery broadcast module's command as the facade forwards the application's
// lottery commands to it (IRoutine slots 173 to 175). The module lives in a higher layer: it
// installs an accessor here (from its *_install.cpp unit), which makes the module on first use
// and returns its port; until then the lottery commands answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class ILotteryPort {
 public:
  // type 1 start, 2 result with the winners, anything else cancel.
  virtual BOOL Lottery(int type, const std::string& userList) = 0;

 protected:
  ~ILotteryPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using LotteryPortAccessor = ILotteryPort* (*)();
void SetLotteryPortAccessor(LotteryPortAccessor accessor);
LotteryPortAccessor GetLotteryPortAccessor();
