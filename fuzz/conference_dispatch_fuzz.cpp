// The conference's receive path: a stream of arbitrary conference messages decoded and
// dispatched in every state of the connection. The connection runs over fake TP links that the
// target completes itself. Input: a state byte (modulo 8: none, initialised, server known,
// connecting, join sent, binding, open, leaving), then messages, each a u16 length
// (little-endian) and that many bytes, fed in turn as received on the command link.
#include <cstddef>
#include <cstdint>

#include "engine/base/data_package.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/conference_test_support.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

class NullGccSink : public IGCCSink {
 public:
  void OnPingConfirm(int) override {}
  void OnJoinConfirm(int, uint32, uint32, uint32, uint32, const CUCResource*, uint32, uint16,
                     const CUCResource*) override {}
  void OnLeaveConfirm(int) override {}
  void OnLeaveIndication(int, uint32) override {}
  void OnRoomCreateConfirm(int, uint16, uint32, const CUCResource*) override {}
  void OnRoomCreateIndication(uint32, uint32, uint32, const CUCResource*) override {}
  void OnRoomCloseConfirm(uint32, int) override {}
  void OnRoomCloseIndication(uint16, int, uint32) override {}
  void OnNetStatus(NetStatus, uint8) override {}
};

void Feed(CArmConf& conf, const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  conf.OnReceive(pkg, 1);
}

template <class P>
std::string Encoded(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  pdu.Encode(pkg);
  return pkg.FlattenPackage();
}

// Brings a fresh connection to the state with the given index.
void Reach(CArmConf& conf, NullGccSink& sink, corvane_test::FakeConnectorFactory& factory, int state,
           corvane_test::FakeConnection* cmd, corvane_test::FakeConnection* data) {
  if (state < 1) return;
  CConfInitParam param;
  param.m_strConfID = "1";
  param.m_strAlbAddr = "10.0.0.1:1110";
  conf.Init(&sink, param, nullptr);
  if (state < 2) return;
  uint8 on = 1;
  conf.SetOpt(0, &on);
  if (state < 3) return;
  conf.Join(0, nullptr, 0, nullptr, nullptr);
  if (state < 4 || !factory.Last()) return;
  factory.Last()->Complete(0, cmd);
  if (state < 5) return;
  CUCResource channel;
  channel.m_wType = 0;
  channel.m_strDesc = "GEN_CONF_DEF_CHANN";
  channel.m_value.m_dwNumber = 1;
  CUcSvrJoinConfRspn join(0, 0x400100, 0x10000000, 0x10000000, {&channel}, 0x400200, 0x400200, {}, {});
  Feed(conf, Encoded(join));
  if (state < 6 || !factory.Last()) return;
  factory.Last()->Complete(0, data);
  CUcSvrBindDataChannRspn bind("1", 0, 0, 0);
  Feed(conf, Encoded(bind));
  if (state < 7) return;
  conf.Leave(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  fuzz_clock::QuietLog();
  CThreadManager::Instance();
  {
    NullGccSink sink;
    corvane_test::FakeConnectorFactory factory;
    CSmartPointer<corvane_test::FakeConnection> cmd(new corvane_test::FakeConnection);
    CSmartPointer<corvane_test::FakeConnection> link(new corvane_test::FakeConnection);
    CSmartPointer<CArmConf> conf(new CArmConf(&factory));
    Reach(*conf, sink, factory, data[0] % 8, cmd.Get(), link.Get());
    size_t pos = 1;
    while (pos + 2 <= size) {
      size_t len = data[pos] | (static_cast<size_t>(data[pos + 1]) << 8);
      pos += 2;
      if (len > size - pos) len = size - pos;
      Feed(*conf, std::string(reinterpret_cast<const char*>(data + pos), len));
      pos += len;
    }
    conf = nullptr;
  }
  HeartBeat();  // deferred deletes of the links
  return 0;
}
