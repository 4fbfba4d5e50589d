// The lottery operations (IRoutine slots 173 to 175): each goes to the lottery broadcast
// module through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/lottery_port.h"

namespace {
LotteryPortAccessor g_lotteryPort = nullptr;

ILotteryPort* LotteryPort() {
  return g_lotteryPort ? g_lotteryPort() : nullptr;
}
}  // namespace

void SetLotteryPortAccessor(LotteryPortAccessor accessor) {
  g_lotteryPort = accessor;
}
LotteryPortAccessor GetLotteryPortAccessor() {
  return g_lotteryPort;
}

// slot 173
BOOL CorvaneImpl::LotteryBegin() {
  if (ILotteryPort* lottery = LotteryPort()) return lottery->Lottery(1, "");
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}

// slot 174
BOOL CorvaneImpl::LotteryEnd(const std::string& userList) {
  if (ILotteryPort* lottery = LotteryPort()) return lottery->Lottery(2, userList);
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}

// slot 175
BOOL CorvaneImpl::LotteryCancel() {
  if (ILotteryPort* lottery = LotteryPort()) return lottery->Lottery(3, "");
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}
