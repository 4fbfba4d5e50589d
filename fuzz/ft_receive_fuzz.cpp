// What the file-transfer module receives: the first four bytes are the size of a file announced
// beforehand (its download open on /dev/null), then records follow, each a kind byte (0 a
// session message, 1 a block of the cache with a 32-bit file ID choice and block ID), a 16-bit
// little-endian length and the bytes. Whatever the bytes: nothing faults or leaks, no block is
// written outside the file, progress never passes 100 % and receiving sends nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/ft/ft_pdu.h"
#include "engine/modules/ft/module_ft.h"
#include "engine/room/tests/recording_session.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

constexpr DWORD kFile = 0x01000001;

struct Progress : IFtEvent {
  void OnFtJoinConfirm(unsigned char) override {}
  void OnFtSettingUpdate(unsigned short, unsigned int) override {}
  void OnFtNewFile(unsigned int, const std::string& name, long long, long long) override {
    Check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
  }
  void OnFtRemoveFile(unsigned int) override {}
  void OnFtUploadProgress(unsigned int, float) override {}
  void OnFtDownloadProgress(unsigned int, float p) override { Check(p >= 0.0f && p <= 1.0f); }
};

struct Setup {
  corvane_test::RecordingSession session;
  Progress progress;
  ModuleFt* ft = nullptr;
  Setup() {
    fuzz_clock::UseFakeClock();
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    Singleton<CorvaneImpl>::instance()->SetFtEvent(&progress);
    SetRoomMaker(maker);
    ft = Singleton<ModuleFt>::instance();
    ft->Init(&session, nullptr, ft);
    CSimpleResource def;
    def.m_wType = 0;
    def.m_strDesc = "GEN_SESS_DEF_CHANN_A";
    def.m_dwValue = 0x303;
    ft->OnRegisterConfirm(0, &def, 1, &session);
  }
  void Announce(uint32_t size) {
    pdu_ft_file file(kFile, "f.bin", "bin", size, 7);
    CDataPackage pkg(file.PackageSize());
    file.encode(pkg);
    const std::string bytes = pkg.FlattenPackage();
    ft->OnBroadcast(1, 7, 0x303, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    ft->DownloadFile(kFile, "/dev/null");
  }
};

uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 4 || size > (1u << 20)) return 0;
  setup.Announce(U32(data) % (1u << 22));
  size_t pos = 4;
  while (pos + 3 <= size) {
    const uint8_t kind = data[pos];
    const size_t len = std::min<size_t>(data[pos + 1] | (data[pos + 2] << 8), size - pos - 3);
    pos += 3;
    if (kind & 1) {
      if (len < 8) break;
      const DWORD file = (data[pos] & 1) ? kFile : U32(data + pos);
      const DWORD block = U32(data + pos + 4) % ((data[pos] & 2) ? 0xFFFFFFFFu : 80u);
      const std::string bytes(reinterpret_cast<const char*>(data + pos + 8), len - 8);
      setup.ft->OnRequestCacheData(file, block, reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size()));
    } else {
      const std::string message(reinterpret_cast<const char*>(data + pos), len);
      setup.ft->OnBroadcast(1, 7, 0x303, reinterpret_cast<const BYTE*>(message.data()), static_cast<DWORD>(len));
    }
    pos += len;
  }
  for (const std::string& call : setup.session.calls)
    Check(call.rfind("multicast", 0) != 0 && call.rfind("unicast", 0) != 0);
  setup.session.calls.clear();
  return 0;
}
