// Puts the file-transfer module behind the room (session type 8, with the module as the
// session's file-block sink) and behind the facade's file-transfer operations.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/ft/module_ft.h"
#include "engine/sdk/ft_port.h"

namespace {

ModuleFt* M() {
  return Singleton<ModuleFt>::instance();
}

class FtPort final : public IFtPort {
 public:
  static IFtPort* Get() {
    static FtPort port;
    M();
    return &port;
  }
  BOOL UploadFile(const std::string& path) override { return M()->UploadFile(path); }
  BOOL DownloadFile(DWORD fileId, const std::string& path) override { return M()->DownloadFile(fileId, path); }
  BOOL CancelDownload(DWORD fileId) override { return M()->CancelDownload(fileId); }
  BOOL RemoveFile(DWORD fileId) override { return M()->RemoveFile(fileId); }
};

const RoomModuleRegistration<ModuleFt> g_registration(8);

struct Install {
  Install() { SetFtPortAccessor(&FtPort::Get); }
  ~Install() {
    if (GetFtPortAccessor() == &FtPort::Get) SetFtPortAccessor(nullptr);
  }
} g_install;

}  // namespace
