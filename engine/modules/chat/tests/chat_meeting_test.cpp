// Chat in a meeting of whole engines (corvane_engine_client processes) on the meeting server
// program: a host, a panelist and an attendee. Public, panelist and private messages arrive as
// sent, with the session's sender, the room's role and the text forms; the panelist channel
// reaches the host and the panelist only; a cache forged by a member is refused; censor commands
// act from the host and not from the attendee; and a member who comes late is handed the public
// messages again, in order, from the server. A chat document an attendee crafts to nest deep for
// the XML parser is dropped by everyone else, who stay in the meeting and go on hearing chat; a
// chat holding a form feed and an escape reaches them without those, whether this engine wrote it
// or an older client wrote them raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

constexpr long long kAnn = 5000000001;  // host
constexpr long long kBen = 5000000002;  // panelist
constexpr long long kCay = 5000000003;  // attendee
constexpr long long kDee = 5000000004;  // attendee, late
const std::string kOpen = "<SPAN style=\"FONT-SIZE: 10pt; FONT-WEIGHT: normal; COLOR: #000000; FONT-STYLE: normal\">";

std::string Msg(long long sender, int role, int type, const std::string& id, const std::string& name,
                const std::string& text, const std::string& rich = "") {
  return "chat msg " + std::to_string(sender) + " role=" + std::to_string(role) + " type=" + std::to_string(type) +
         " id=[" + id + "] name=[" + name + "] text=[<span>" + text + "</span>] rich=[" + kOpen + rich + "</SPAN>]";
}

// The ids of the chat messages a member was told of, in order.
std::vector<std::string> Ids(const ClientProcess& c) {
  std::vector<std::string> out;
  for (const std::string& l : c.lines) {
    if (l.rfind("chat msg ", 0) != 0) continue;
    const size_t at = l.find(" id=[") + 5;
    out.push_back(l.substr(at, l.find(']', at) - at));
  }
  return out;
}

bool Holds(const ClientProcess& c, const std::string& part) {
  for (const std::string& l : c.lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class ChatMeeting : public EngineMeetingTest {
 protected:
  // The member knows the panelists' channel.
  bool KnowsPanel(ClientProcess& c) {
    return Until([&] {
      const std::string channel = Do(c, "chat channel");
      return channel != "0" && channel != "-1";
    });
  }
  bool Sees(ClientProcess& c, const std::string& line) {
    return Until([&] { return c.Has(line); });
  }
  // The host, the panelist and the attendee meet, each in the chat.
  void Meet() {
    StartMeeting("sessions 4\n", "<conf/>");
    if (HasFatalFailure()) return;
    members = {&Join(kAnn, "Ann", 1), &Join(kBen, "Ben", 4), &Join(kCay, "Cay", 8)};
    for (ClientProcess* c : members) ASSERT_TRUE(Sees(*c, "chat join 1")) << Tail(*c);
  }
  std::vector<ClientProcess*> members;
};

TEST_F(ChatMeeting, MessagesArriveAsSentCensorActsFromTheHostAndALateMemberGetsTheCache) {
  Meet();
  if (HasFatalFailure()) return;
  ClientProcess& ann = *members[0];
  ClientProcess& ben = *members[1];
  ClientProcess& cay = *members[2];
  for (ClientProcess* c : {&ann, &ben, &cay}) ASSERT_TRUE(KnowsPanel(*c)) << Tail(*c);
  const std::string panel = Do(ann, "chat channel");
  EXPECT_EQ(Do(ben, "chat channel"), panel);
  EXPECT_EQ(Do(cay, "chat channel"), panel);

  // Public from each (the host's and the panelist's come after their channel joins): everybody
  // else hears it with the sender's room role and the text forms.
  ASSERT_EQ(Do(cay, "chat public m1 hello\\nall|<font style=\"color:rgb(0,128,255);\">hi</font>"), "1");
  const std::string m1 = "chat msg 5000000003 role=8 type=0 id=[m1] name=[Cay] text=[<span>hello<br>all</span>] "
                         "rich=[<SPAN style=\"FONT-SIZE:; FONT-WEIGHT:; COLOR:#0080FF; FONT-STYLE:;\">hi</SPAN>]";
  // Each is heard before the next goes, so that the server keeps them in this order.
  for (ClientProcess* c : {&ann, &ben}) ASSERT_TRUE(Sees(*c, m1)) << Tail(*c);
  ASSERT_EQ(Do(ben, "chat public m2 ben here"), "1");
  for (ClientProcess* c : {&ann, &cay}) ASSERT_TRUE(Sees(*c, Msg(kBen, 4, 0, "m2", "Ben", "ben here"))) << Tail(*c);
  ASSERT_EQ(Do(ann, "chat public m3 ann here|<b>x</b>"), "1");
  for (ClientProcess* c : {&ben, &cay})
    EXPECT_TRUE(Sees(*c, Msg(kAnn, 1, 0, "m3", "Ann", "ann here", "<b>x</b>"))) << Tail(*c);

  // To the panelists: the panelist hears it; the attendee, who hears the host's next public
  // message, never does.
  ASSERT_EQ(Do(ann, "chat panel m4 for panelists"), "1");
  ASSERT_EQ(Do(ann, "chat public m5 after"), "1");
  EXPECT_TRUE(Sees(ben, Msg(kAnn, 1, 1, "m4", "Ann", "for panelists"))) << Tail(ben);
  ASSERT_TRUE(Sees(cay, Msg(kAnn, 1, 0, "m5", "Ann", "after"))) << Tail(cay);
  EXPECT_FALSE(Holds(cay, "id=[m4]")) << Tail(cay);

  // Private: only its receiver, as type 2.
  ASSERT_EQ(Do(ben, "chat private 5000000003 m6 psst"), "1");
  EXPECT_TRUE(Sees(cay, Msg(kBen, 4, 2, "m6", "Ben", "psst"))) << Tail(cay);

  // A chat cache from a member, with a message in the panelist's name: refused. The attendee's
  // private message after it shows it has been and gone.
  ASSERT_EQ(Do(cay, "chat forge 5000000001 5000000002 f1 forged words"), "1");
  ASSERT_EQ(Do(cay, "chat private 5000000001 m7 real"), "1");
  ASSERT_TRUE(Sees(ann, Msg(kCay, 8, 2, "m7", "Cay", "real"))) << Tail(ann);
  EXPECT_FALSE(Holds(ann, "id=[f1]")) << Tail(ann);
  EXPECT_FALSE(Holds(ben, "id=[m6]") || Holds(ben, "id=[m7]")) << Tail(ben);

  // Censor from the attendee is not obeyed (its public message after it arrives first), from
  // the host it is, in both forms.
  ASSERT_EQ(Do(cay, "chat censor msg m3"), "1");
  ASSERT_EQ(Do(cay, "chat public m8 barrier"), "1");
  for (ClientProcess* c : {&ann, &ben}) ASSERT_TRUE(Sees(*c, Msg(kCay, 8, 0, "m8", "Cay", "barrier"))) << Tail(*c);
  for (ClientProcess* c : {&ann, &ben}) EXPECT_FALSE(Holds(*c, "chat censor")) << Tail(*c);
  ASSERT_EQ(Do(ann, "chat censor msg m1"), "1");
  ASSERT_EQ(Do(ann, "chat censor user 5000000003"), "1");
  for (ClientProcess* c : {&ben, &cay}) {
    EXPECT_TRUE(Sees(*c, "chat censor msg [m1]")) << Tail(*c);
    EXPECT_TRUE(Sees(*c, "chat censor user 5000000003")) << Tail(*c);
  }

  // A member who joins later gets the public messages again from the server, in order: the
  // sender as the message names it, its role as it says, and public.
  ClientProcess& dee = Join(kDee, "Dee", 8);
  ASSERT_TRUE(Sees(dee, Msg(kCay, 8, 0, "m8", "Cay", "barrier"))) << Tail(dee);
  EXPECT_EQ(Ids(dee), (std::vector<std::string>{"m1", "m2", "m3", "m5", "m8"})) << Tail(dee);
  EXPECT_TRUE(dee.Has(m1)) << Tail(dee);
  EXPECT_TRUE(dee.Has(Msg(kAnn, 1, 0, "m3", "Ann", "ann here", "<b>x</b>"))) << Tail(dee);

  for (ClientProcess* c : {&ann, &ben, &cay, &dee}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
  }
}

TEST_F(ChatMeeting, CraftedDocumentsAreDroppedAndChatsHoldingControlCharactersArriveWithoutThem) {
  Meet();
  if (HasFatalFailure()) return;
  ClientProcess& ann = *members[0];
  ClientProcess& ben = *members[1];
  ClientProcess& cay = *members[2];

  // From the attendee, to everybody: each form at about 180 KB and 300 KB, then a plain message.
  // Two forms hide markup behind a UTF-8 lead byte, two in bytes the parser reads otherwise.
  const char* const forms[] = {"quote", "endtag", "del", "reference"};
  for (const char* form : forms)
    for (const char* bytes : {"180000", "300000"})
      ASSERT_EQ(Do(cay, std::string("chat crafted ") + form + " " + bytes), "1") << form << " " << bytes;
  ASSERT_EQ(Do(cay, "chat public after words after"), "1");
  ASSERT_EQ(Do(cay, "chat public c1 form\\x0Cfeed\\x1B[1mescape"), "1");
  ASSERT_EQ(Do(cay, "chat legacy c2 older\\x0Cform\\x1Bfeed"), "1");

  // Each other member heard the plain message after all eight, having dropped each with its
  // reason, and still answers.
  for (ClientProcess* c : {&ann, &ben}) {
    ASSERT_TRUE(Sees(*c, Msg(kCay, 8, 0, "after", "Cay", "words after"))) << Tail(*c);
    for (const char* why : {"not UTF-8", "nested too deep"}) {
      const std::string drop = " bytes from user " + std::to_string(kCay) + " is dropped: " + why;
      EXPECT_EQ(std::count_if(c->lines.begin(), c->lines.end(),
                              [&](const std::string& l) { return l.find(drop) != std::string::npos; }),
                4)
          << why << Tail(*c);
    }
    EXPECT_FALSE(Holds(*c, "id=[x]")) << Tail(*c);
    EXPECT_TRUE(Sees(*c, Msg(kCay, 8, 0, "c1", "Cay", "formfeed[1mescape"))) << Tail(*c);
    EXPECT_TRUE(Sees(*c, Msg(kCay, 8, 0, "c2", "Old", "olderformfeed"))) << Tail(*c);
    EXPECT_NE(Do(*c, "chat channel"), "-1") << Tail(*c);
  }
  for (ClientProcess* c : {&ann, &ben, &cay}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
  }
}

}  // namespace
}  // namespace corvane_test
