// Puts the desktop-sharing module behind the room (session type 7) and behind the facade's
// sharing operations: every program that links the module has both.
#include "engine/modules/as/module_as.h"
#include "engine/modules/base/module_registration.h"
#include "engine/sdk/as_port.h"

namespace {

ModuleAs* M() {
  return Singleton<ModuleAs>::instance();
}

// The facade's way to the module, which it makes on first use.
class AsPort final : public IAsPort {
 public:
  static IAsPort* Get() {
    static AsPort port;
    M();
    return &port;
  }
  bool AsBegin(BYTE flag) override { return M()->AsBegin(flag); }
  bool AsEnd() override { return M()->AsEnd(); }
  void AsForceKey() override { M()->AsForceKey(); }
  void SetAsVideoOverlay(BYTE on) override { M()->SetAsVideoOverlay(on); }
  DWORD AsGetTimeStamp() override { return M()->AsGetTimeStamp(); }
  void AsPushModeEnable(bool on) override { M()->AsPushModeEnable(on); }
  bool AsPushModeData(void* data, int length, int fmtType, int width, int height, int fps, void* reserved) override {
    return M()->AsPushModeData(data, length, fmtType, width, height, fps, reserved);
  }
};

const RoomModuleRegistration<ModuleAs> g_registration(7);

struct Install {
  Install() { SetAsPortAccessor(&AsPort::Get); }
  ~Install() {
    if (GetAsPortAccessor() == &AsPort::Get) SetAsPortAccessor(nullptr);
  }
} g_install;

}  // namespace
