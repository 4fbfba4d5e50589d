// The room's receive path: a conference joined over fake TP links whose default room has
// registered (with its common channel 0x3F0 and this user 0x400115) and heard a roster, then a
// stream of arbitrary conference messages decoded and dispatched by the conference to the room
// and on to the meeting facade's conversions. Input: messages, each a u16 length (little-endian)
// and that many bytes, fed in turn as received on the command link.
#include <cstddef>
#include <cstdint>

#include "engine/base/data_package.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/conference_test_support.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz_clock::QuietLog();
  CThreadManager::Instance();
  {
    corvane_test::FakeConnectorFactory factory;
    CSmartPointer<corvane_test::FakeConnection> cmd(new corvane_test::FakeConnection);
    CSmartPointer<corvane_test::FakeConnection> link(new corvane_test::FakeConnection);
    CSmartPointer<CArmConf> conf(new CArmConf(&factory));
    // The facade is the room's sink, as in a meeting; it stays without a connection of its own.
    CSimpleConfWrapper facade(1, 0);
    CConfInitParam param;
    param.m_strConfID = "1";
    param.m_strAlbAddr = "10.0.0.1:1110";
    conf->Init(&facade, param, nullptr);
    uint8 on = 1;
    conf->SetOpt(0, &on);
    conf->Join(0, nullptr, 0, nullptr, nullptr);
    if (factory.Last()) factory.Last()->Complete(0, cmd.Get());
    CUCResource channel;
    channel.m_wType = 0;
    channel.m_strDesc = "GEN_CONF_DEF_CHANN";
    channel.m_value.m_dwNumber = 1;
    CUcSvrJoinConfRspn join(0, 0x400100, 0x10000000, 0x10000000, {&channel}, 0x400200, 0x400200, {}, {});
    Feed(*conf, Encoded(join));
    if (factory.Last()) factory.Last()->Complete(0, link.Get());
    CUcSvrBindDataChannRspn bind("1", 0, 0, 0);
    Feed(*conf, Encoded(bind));
    if (CArmRoom* room = conf->GetDefaultRoom()) {
      room->Init(&facade);
      CUCRosterInfo me;
      room->Register(0x20001, me);
      CUCResource all;
      all.m_wType = 0;
      all.m_strDesc = "GEN_ROOM_DEF_CHANN_A_SVR";
      all.m_value.m_dwNumber = 0x3F0;
      CUcSvrRegisterRoomRspn registered(0x10000000, 0x400100, 0, 0x400115, 0x400200, {&all}, {});
      Feed(*conf, Encoded(registered));
    }
    size_t pos = 0;
    while (pos + 2 <= size) {
      size_t len = data[pos] | (static_cast<size_t>(data[pos + 1]) << 8);
      pos += 2;
      if (len > size - pos) len = size - pos;
      Feed(*conf, std::string(reinterpret_cast<const char*>(data + pos), len));
      pos += len;
    }
    conf = nullptr;
  }
  HeartBeat();
  return 0;
}
