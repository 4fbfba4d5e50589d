// The broadcast session's input: the first byte chooses the data flag (its bit 0 the XML flag
// 0x4000), the rest is one message. A lottery message that decodes whole must encode again to
// the same bytes; whatever the bytes, the module must neither fault nor leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/broadcast/bc_pdu.h"
#include "engine/modules/broadcast/module_bc.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz_clock::UseFakeClock(), true);
  (void)quiet;
  if (size == 0 || size > 4096) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  CDataPackage in(static_cast<unsigned>(rest.size()), rest.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(rest.size()));
  pdu_bc_lottery pdu;
  if (pdu.decode(in)) {
    const size_t used = rest.size() - in.GetPackageLength();
    CDataPackage out(static_cast<unsigned>(pdu.m_strUserList.size() + 8));
    fuzz_clock::Check(pdu.encode(out) != 0);
    fuzz_clock::Check(out.FlattenPackage() == rest.substr(0, used));
  }
  CThreadManager::Instance();
  Singleton<CorvaneImpl>::instance();
  corvane_test::RecordingSession session;
  ModuleBC* bc = Singleton<ModuleBC>::instance();
  bc->Init(&session, nullptr, nullptr);
  const DATAFLAG flag = (data[0] & 1) ? 0x4006 : 1;
  bc->OnBroadcast(flag, 0, 0x1010, reinterpret_cast<const BYTE*>(rest.data()), static_cast<DWORD>(rest.size()));
  Singleton<ModuleBC>::release();
  Singleton<UserMgr>::release();
  Singleton<CorvaneImpl>::release();
  return 0;
}
