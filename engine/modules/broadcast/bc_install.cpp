// Puts the lottery broadcast module behind the room (session type 16) and behind the facade's
// lottery commands: every program that links the module has both.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/broadcast/module_bc.h"
#include "engine/sdk/lottery_port.h"

namespace {

// The facade's way to the module, which it makes on first use.
class LotteryPort final : public ILotteryPort {
 public:
  static ILotteryPort* Get() {
    static LotteryPort port;
    Singleton<ModuleBC>::instance();
    return &port;
  }
  BOOL Lottery(int type, const std::string& userList) override {
    return Singleton<ModuleBC>::instance()->Lottery(type, userList);
  }
};

const RoomModuleRegistration<ModuleBC> g_registration(16);

struct Install {
  Install() { SetLotteryPortAccessor(&LotteryPort::Get); }
  ~Install() {
    if (GetLotteryPortAccessor() == &LotteryPort::Get) SetLotteryPortAccessor(nullptr);
  }
} g_install;

}  // namespace
