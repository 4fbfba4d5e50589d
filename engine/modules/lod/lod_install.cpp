// Puts the media-file module behind the room (session type 20) and behind the facade's media
// operations.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/lod/module_lod.h"
#include "engine/sdk/lod_port.h"

namespace {

ModuleLod* M() {
  return Singleton<ModuleLod>::instance();
}

class LodPort final : public ILodPort {
 public:
  // Touching M() here makes sure the module exists before a caller gets the port. The port is a
  // static without state of its own, so callers share it and must not delete it.
  static ILodPort* Get() {
    static LodPort port;
    M();
    return &port;
  }
  BOOL PlayLod(const std::string& id, DWORD startTime, int playTimes) override {
    return M()->PlayLod(id, startTime, playTimes);
  }
  BOOL SkipLod(const std::string& id, DWORD skipTime) override { return M()->SkipLod(id, skipTime); }
  BOOL StopLod(const std::string& id) override { return M()->StopLod(id); }
  BOOL PauseLod(const std::string& id) override { return M()->PauseLod(id); }
  BOOL AddLocalLodItem(const std::string& name, const std::string& path) override {
    return M()->AddLocalLodItem(name, path);
  }
  BOOL RemoveLodItem(const std::string& id) override { return M()->RemoveLodItem(id); }
  void GetPlayParam(int& width, int& height, int& fps, BYTE& wideRate) override {
    M()->GetPlayParam(width, height, fps, wideRate);
  }
  void SetPlayParam(int width, int height, int fps, BYTE wideRate) override {
    M()->SetPlayParam(width, height, fps, wideRate);
  }
};

// Registers the module while static objects are set up, so this unit only has to be linked in.
const RoomModuleRegistration<ModuleLod> g_registration(20);

struct Install {
  Install() { SetLodPortAccessor(&LodPort::Get); }
  // Clears the accessor only if it is still this one; an accessor that other code installed in the
  // meantime stays in place.
  ~Install() {
    if (GetLodPortAccessor() == &LodPort::Get) SetLodPortAccessor(nullptr);
  }
} g_install;

}  // namespace
