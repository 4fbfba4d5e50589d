// The media-file session's root service on local links without sockets: the owner's encoded
// video units go out on the server's "V_LIVE_ON_DEMAND" channel, and a member that joins that
// channel while the file plays is first handed the stream's record and the units since its last
// key frame, so that its decoder can start at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "tools/test_conference_server/lod_root_service.h"
#include "tools/test_conference_server/tests/session_members_fixture.h"

namespace corvane_test {
namespace {

constexpr uint16 kVideoSession = 2;
constexpr uint16 kLod = LodRootService::kLodSession;

class LodRootServiceTest : public SessionMembersTest {
 protected:
  void SetUp() override {
    SessionMembersTest::SetUp();
    lod.Install(server, host);
  }
  template <class Pdu>
  void ToRoot(Link& owner, int64 global, const Pdu& pdu) {
    CDataPackage pkg(1024);
    ASSERT_EQ(pdu.Encode(pkg), 0);
    SessionData(owner, global, kLod, MeetingHost::SessionRootId(kLod), pkg.FlattenPackage());
  }
  void Unit(Link& owner, int64 global, uint16 kind, const std::string& bytes) {
    CDataPackage unit(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
    ToRoot(owner, global, CUcLiveOnDemandLocalFileData(unit, kind, 40));
  }
  uint32 Channel() {
    for (const MeetingHost::SessionResource& r : host.SessionResources(kVideoSession))
      if (r.type == 0 && r.desc == "V_LIVE_ON_DEMAND") return r.number;
    return 0;
  }
  void JoinChannel(Link& link, int64 global, uint32 channel) {
    CUcSvrMcuJoinChannRqst rq(SessUser(global, kVideoSession), channel);
    server.Feed(link, Bytes(rq));
    ASSERT_EQ(Taken(link, 20211), std::vector<std::string>{std::to_string(channel) + " 0"});
  }
  // The units a member was sent on the video channel, each by the bytes it ends with (the record
  // behind its size head, a frame behind its RTP head).
  std::vector<std::string> Units(Link& link) {
    std::vector<std::string> out;
    for (const std::string& packet : Taken(link, 1015))
      for (const char* unit : {"record 1", "record 2", "key 1", "key 2", "frame 1", "frame 2", "frame 3"})
        if (packet.size() >= std::string(unit).size() && packet.ends_with(unit)) out.push_back(unit);
    return out;
  }

  LodRootService lod;
};

TEST_F(LodRootServiceTest, AMemberThatJoinsThePlayingFilesVideoLateGetsItsRecordAndTheUnitsSinceTheKeyFrame) {
  Link& ann = Member(11, {kLod, kVideoSession});
  Link& ben = Member(22, {kLod, kVideoSession});
  ToRoot(ann, 11, CUcLiveOnDemandLocalFileInfo(0, 0, 1, 320, 240, 10, 30000, "local*11*clip*/clip.mp4", 0, 1, 0));
  const uint32 channel = Channel();
  ASSERT_NE(channel, 0u);
  JoinChannel(ben, 22, channel);  // before any unit: nothing to hand over
  EXPECT_TRUE(Units(ben).empty());

  Unit(ann, 11, 8, "record 1");
  Unit(ann, 11, 4, "key 1");
  Unit(ann, 11, 5, "frame 1");
  Unit(ann, 11, 5, "frame 2");
  const std::vector<std::string> stream{"record 1", "key 1", "frame 1", "frame 2"};
  EXPECT_EQ(Units(ben), stream);

  Link& cat = Member(33, {kLod, kVideoSession});
  JoinChannel(cat, 33, channel);
  EXPECT_EQ(Units(cat), stream);
  EXPECT_TRUE(Units(ben).empty()) << "a member already there is sent nothing twice";
  Unit(ann, 11, 5, "frame 3");
  EXPECT_EQ(Units(cat), std::vector<std::string>{"frame 3"});

  // A key frame starts what is kept again; a new encoder's record replaces the one kept.
  Unit(ann, 11, 4, "key 2");
  Link& dan = Member(44, {kLod, kVideoSession});
  JoinChannel(dan, 44, channel);
  EXPECT_EQ(Units(dan), (std::vector<std::string>{"record 1", "key 2"}));
  Unit(ann, 11, 8, "record 2");
  Link& eve = Member(55, {kLod, kVideoSession});
  JoinChannel(eve, 55, channel);
  EXPECT_EQ(Units(eve), std::vector<std::string>{"record 2"});

  // After the stop nothing is kept: the next play's joiners wait for its own record.
  ToRoot(ann, 11, CUcLiveOnDemandLiveFile_extension(uc_live_on_demand_opt_stop, "local*11*clip*/clip.mp4", 0, 1));
  ToRoot(ann, 11, CUcLiveOnDemandLocalFileInfo(0, 0, 1, 320, 240, 10, 30000, "local*11*clip*/clip.mp4", 0, 1, 0));
  const uint32 again = Channel();
  ASSERT_NE(again, 0u);
  Link& fay = Member(66, {kLod, kVideoSession});
  JoinChannel(fay, 66, again);
  EXPECT_TRUE(Units(fay).empty());
}

}  // namespace
}  // namespace corvane_test
