// The audio a listener of the audio session hears names the listen channel as its destination:
// the listener's conference knows only the channels it joined and holds data for any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/mcu_pdu.h"
#include "tools/test_conference_server/tests/session_members_fixture.h"

namespace corvane_test {
namespace {

// Feeds session data from one speaker into the server over local links and compares what each
// other member is sent, reduced to short "destination octet" strings. The fixture helpers look up
// channel numbers, join links to channels and drain a link's sent messages, so each check sees
// only what came after the last drain.
constexpr uint16 kAudio = 1;

class ListenRelayTest : public SessionMembersTest {
 protected:
  // Finds a channel's number by its description among the audio session's resources of type 0; 0
  // when none matches.
  uint32 Channel(const std::string& name) {
    for (const MeetingHost::SessionResource& r : host.SessionResources(kAudio))
      if (r.type == 0 && r.desc == name) return r.number;
    return 0;
  }
  void JoinChannel(Link& link, int64 global, uint32 channel) {
    CUcSvrMcuJoinChannRqst rq(SessUser(global, kAudio), channel);
    server.Feed(link, Bytes(rq));
    // Drops the join's replies and whatever else was waiting, so that Received starts from the
    // audio.
    link.m_sent.clear();
  }
  // The destination and the packet's octet 12 of each session data message the link was sent.
  static std::vector<std::string> Received(Link& link) {
    std::vector<std::string> out;
    for (const std::string& bytes : link.m_sent) {
      // The package reads the bytes in place, so m_sent is cleared only after the loop.
      CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
      CUcPduBase* raw = nullptr;
      if (CUcPduBase::DecodePdu(pkg, raw) != 0 || !raw) continue;
      CSmartPointer<CUcPduBase> pdu(raw);
      if (raw->GetType() != 1015) continue;
      auto& d = static_cast<CUcSvrSessAppData&>(*raw);
      const std::string data = d.GetData() ? d.GetData()->FlattenPackage() : "";
      // Through uint8_t an octet above 127 prints as a positive number; data of 12 octets or fewer
      // is given as it is.
      out.push_back(std::to_string(d.GetDstId()) + " " + (data.size() > 12 ? std::to_string(uint8_t(data[12])) : data));
    }
    link.m_sent.clear();
    return out;
  }
};

TEST_F(ListenRelayTest, AListenerHearsTheSpeakChannelOnItsOwnChannelStamped) {
  Link& ann = Member(11, {kAudio});
  Link& ben = Member(22, {kAudio});
  Link& cay = Member(33, {kAudio});
  const uint32 speak = Channel("VOIP_SPEAKER"), listen = Channel("VOIP_LISTEN");
  JoinChannel(ann, 11, speak);
  JoinChannel(ben, 22, speak);
  JoinChannel(cay, 33, listen);
  std::string packet(20, '\x11');
  packet[12] = 0x0A;
  CDataPackage payload(20, packet.data(), CDataPackage::DONT_DELETE, 20);
  CUcSvrSessAppData audio(SessUser(11, kAudio), speak, 2, payload);
  server.Feed(ann, Bytes(audio));
  CUcSvrSessAppData other(SessUser(11, kAudio), speak, 1, payload);  // not audio: unstamped
  server.Feed(ann, Bytes(other));
  // Ann registered first and has key 1, which goes in the high four bits: 0x0A | (1 << 4) = 0x1A,
  // printed as 26.
  const std::string stamped = std::to_string(0x1A);
  EXPECT_EQ(Received(ben), (std::vector<std::string>{std::to_string(speak) + " " + stamped,
                                                     std::to_string(speak) + " " + std::to_string(0x0A)}));
  EXPECT_EQ(Received(cay), (std::vector<std::string>{std::to_string(listen) + " " + stamped,
                                                     std::to_string(listen) + " " + std::to_string(0x0A)}));
  // A speaker gets no echo of its own data, though it joined the speak channel.
  EXPECT_TRUE(Received(ann).empty());
}

}  // namespace
}  // namespace corvane_test
