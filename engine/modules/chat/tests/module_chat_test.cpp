// The chat module over a recording session: registration (the panelist channel made or joined,
// the settings resource), what the local user sends and what the send reports, what arrives
// (message types, who a message is from and with which role, the cache and who may send it,
// censor commands and who may give them), the emotion icons and the chat push.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modules/chat/chat_messages.h"
#include "engine/modules/chat/module_chat.h"
#include "engine/room/room_modules.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/xml_bounds.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tools/meeting_client/chat_event_text.h"

namespace corvane_test {
namespace {

// Larger than 32 bits, so the senderId in a sent document shows whether the local user's id kept
// its full width.
constexpr long long kMe = 5000000000;
constexpr long long kLee = 7;  // an attendee
constexpr long long kHost = 9;
constexpr long long kPresenter = 11;
constexpr long long kPanelist = 12;
constexpr long long kStranger = 99;  // not in the room
// The ids the default registration answer gives the public and the panelist channel. The recorded
// calls print them in decimal, 1028 and 1029.
constexpr DWORD kAll = 0x404;
constexpr DWORD kPanel = 0x405;
// What the module puts before a rich text that brings no font style of its own; an empty rich text
// gets it too.
const std::string kSpanOpen = "<SPAN style=\"FONT-SIZE: 10pt; FONT-WEIGHT: normal; COLOR: #000000; FONT-STYLE: normal\">";

CSimpleResource Res(uint16 type, const std::string& name, DWORD value) {
  CSimpleResource r;
  r.m_wType = type;
  r.m_strDesc = name;
  r.m_dwValue = value;
  return r;
}

// Writes a document by hand rather than through BuildEmsChat, so the receiving tests do not lean
// on the writer. Both arguments go in raw: a caller has to escape them itself.
std::string Ems(const std::string& attributes, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><ems type=\"chat\" " + attributes + ">" + body + "</ems>";
}

// Drives the module by calling its session callbacks directly and watches two outputs: what it
// asks of the recording session, and what it reports. The chat sink and the room sink append to
// one list, so the tests also pin the order of events between them.
class ChatModuleTest : public ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetChatEvent(&chatSink);
    facade->SetRoomEvent(&roomSink);
    SetLocalUser(kMe);
    AddUser(kMe, 8);
    SetLocalUser(kMe, "Kim");
    AddUser(kLee, 8);
    AddUser(kHost, 1);
    AddUser(kPresenter, 2);
    AddUser(kPanelist, 4);
    chat = Singleton<ModuleChat>::instance();
    // Init already registers with the session, which leaves "register 1" as the first recorded
    // call. The server's answer comes only when a test calls Register, so a test can also look at
    // the time before it.
    ASSERT_TRUE(chat->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    // The module goes first because it holds the session, a member of this fixture. The sinks are
    // members too, so the facade has to let go of them before the fixture is destroyed.
    Singleton<ModuleChat>::release();
    facade->SetChatEvent(nullptr);
    facade->SetRoomEvent(nullptr);
    ReleaseFacade();
    Singleton<Config>::release();
    clock.AdvanceMs(100);
    HeartBeat();
  }
  // Plays the server's answer to the registration. The default is a success that names both
  // channels and brings no settings resource, so it reports a join and nothing about mode or
  // censor.
  void Register(std::vector<CSimpleResource> resources = {Res(0, "GEN_SESS_DEF_CHANN_A", kAll),
                                                          Res(0, "PANELIST", kPanel)},
                int result = 0) {
    chat->OnRegisterConfirm(result, resources.data(), static_cast<DWORD>(resources.size()), nullptr);
  }
  // Clears what was recorded and leaves the module's state alone, so the expectations after it see
  // only later steps. session.result is not reset: a refusal set earlier stays in force.
  void Forget() {
    session.calls.clear();
    session.sent.clear();
    events.clear();
  }
  // The default flag 0x4006 is the 16390 that the recorded sends show, so a message arrives with
  // the flags it would have been sent with.
  void Broadcast(const std::string& text, long long from, DWORD channel, DATAFLAG flag = 0x4006) {
    chat->OnBroadcast(flag, from, channel, reinterpret_cast<const BYTE*>(text.data()),
                      static_cast<DWORD>(text.size()));
  }
  // The flag has no default because two things arrive this way: private messages and commands with
  // 0x4006, and the chat cache with 0.
  void Unicast(const std::string& bytes, long long from, DATAFLAG flag) {
    chat->OnUnicast(flag, from, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }

  FakeClock clock;
  RecordingSession session;  // outlives the module, which holds it
  // Declared before the sinks, whose lambdas append to it, so it is destroyed after them.
  std::vector<std::string> events;
  ChatEventText chatSink{[this](const std::string& line) { events.push_back(line); }};
  RoomEventText roomSink{[this](const std::string& line) { events.push_back(line); }};
  ModuleChat* chat = nullptr;
};

TEST_F(ChatModuleTest, RegistrationMakesOrJoinsThePanelistChannelAndReportsTheFirstSettings) {
  // No panelist channel yet: the module asks for it, whatever its role.
  Register({Res(0, "GEN_SESS_DEF_CHANN_A", kAll), Res(26, "", 3), Res(26, "x", 0)});
  // The list names no PANELIST resource, so exactly one request goes out, to add the channel; the
  // local user is a plain attendee here.
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, static_cast<uint32>(UT_ADD));
  EXPECT_EQ(session.sent[0].m_resource.m_strDesc, "PANELIST");
  // Of the two resources of type 26 only the unnamed one counts: the one named "x" holds 0 and
  // would have reported mode 0 and censor 0. The 3 gives mode 1 and censor 1, and the 2 further
  // down gives mode 0 and censor 1. Settings are reported before the join.
  EXPECT_EQ(events, (std::vector<std::string>{"data chat.mode=1", "data chat.censor=1", "chat join 1"}));
  EXPECT_EQ(chat->PanelistChannel(), 0u);

  // The server announces it: an attendee does not join it, a panelist does.
  Forget();
  CUpdateResource added;
  added.m_dwUpdateType = UT_ADD;
  added.m_resource = Res(0, "PANELIST", kPanel);
  // The announcement brings only the channel, yet both settings are reported again with their
  // unchanged values: an update of resources repeats them.
  chat->OnUpdateResource(1, &added);
  EXPECT_EQ(chat->PanelistChannel(), kPanel);
  EXPECT_TRUE(session.sent.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"data chat.mode=1", "data chat.censor=1"}));
  // The role is written straight into the user manager, without telling the module. The settings
  // update that follows says nothing about the channel, but it makes the module look at the role
  // again and join the channel it already knows.
  Singleton<UserMgr>::instance()->m_myInfo.dwRole = 4;
  CUpdateResource settings;
  settings.m_dwUpdateType = UT_MODIFY;
  settings.m_resource = Res(26, "", 2);
  Forget();
  chat->OnUpdateResource(1, &settings);
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, 3u);  // join
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, kPanel);
  EXPECT_EQ(events, (std::vector<std::string>{"data chat.mode=0", "data chat.censor=1"}));
}

TEST_F(ChatModuleTest, AHostJoinsAtRegistrationAndAFailedRegistrationOnlyReports) {
  Register({}, 5);
  EXPECT_TRUE(session.sent.empty());
  // A nonzero result stops everything but the report: no panelist channel is asked for, although
  // the list names none.
  EXPECT_EQ(events, (std::vector<std::string>{"chat join 0"}));
  Forget();
  Singleton<UserMgr>::instance()->m_myInfo.dwRole = 1;
  // The same module accepts a second answer after the failed one. The channel is in the list this
  // time, so role 1 joins it at once and no request to add it goes out.
  Register();
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, 3u);
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, kPanel);
  EXPECT_EQ(events, (std::vector<std::string>{"chat join 1"}));
}

TEST_F(ChatModuleTest, EachTargetGoesItsWayAndTheSendReportsTheSessionsAnswer) {
  // Before the registration answer a send returns false without reaching the session, so the list
  // still holds just the registration made by Init.
  EXPECT_FALSE(chat->ChatWithPublic("hi", "<b>hi</b>", "m0"));  // not ready: nothing sent
  EXPECT_EQ(session.calls, (std::vector<std::string>{"register 1"}));
  Register();
  Forget();
  EXPECT_TRUE(chat->ChatWithPublic("hi", "<b>hi</b>", "m1"));
  EXPECT_TRUE(chat->ChatWithPanelist("p", "r", "m2"));
  EXPECT_TRUE(chat->ChatWithPersion("q", "r", kLee, "m3"));
  ASSERT_EQ(session.calls.size(), 3u);
  const std::string publicDoc =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<ems type=\"chat\" group=\"1\" sender=\"Kim\" id=\"m1\" senderId=\"5000000000\" senderRole=\"8\">\n"
      "    <![CDATA[hi]]>\n"
      "    <richtext>\n"
      "        <![CDATA[<b>hi</b>]]>\n"
      "    </richtext>\n"
      "</ems>\n";
  // A recorded call reads: the way, the channel or user, the flags in decimal, the text and a
  // closing " 0". Only the public message has group="1"; the two other targets are checked for
  // group="0". senderRole is the 8 the local user has in the room.
  EXPECT_EQ(session.calls[0], "multicast " + std::to_string(kAll) + " 16390 " + publicDoc + " 0");
  EXPECT_EQ(session.calls[1].rfind("multicast " + std::to_string(kPanel) + " 16390 ", 0), 0u);
  EXPECT_NE(session.calls[1].find("group=\"0\" sender=\"Kim\" id=\"m2\""), std::string::npos);
  EXPECT_EQ(session.calls[2].rfind("unicast 7 16390 ", 0), 0u);
  EXPECT_NE(session.calls[2].find("group=\"0\" sender=\"Kim\" id=\"m3\""), std::string::npos);
  // A refused send is reported as such, for every target.
  session.result = 10013;
  EXPECT_FALSE(chat->ChatWithPublic("hi", "", "m4"));
  EXPECT_FALSE(chat->ChatWithPanelist("hi", "", "m5"));
  EXPECT_FALSE(chat->ChatWithPersion("hi", "", kLee, "m6"));
}

// A receiver drops a document over the room's limits unread: the sender refuses to send one
// and says why, and a receiver handed one anyway says whose it was and how long.
TEST_F(ChatModuleTest, AMessageOverTheRoomsLimitIsRefusedAtTheSenderAndNamedAtAReceiver) {
  Register();
  Forget();
  // The limit is for the whole document and not for the text. A text of exactly 1 MiB is therefore
  // too long once the markup is around it, and the rich text counts as well: its two halves add up
  // to the limit.
  const size_t limit = 1024 * 1024;
  LogCapture log;
  EXPECT_FALSE(chat->ChatWithPublic(std::string(limit, 'x'), "", "big"));
  EXPECT_FALSE(chat->ChatWithPersion("x", std::string(limit / 2, 'y') + std::string(limit / 2, 'z'), kLee, "big2"));
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(log.Count("msgId=big not sent: its document of "), 1u);
  EXPECT_EQ(log.Count("bytes is too large for the room"), 2u);
  // The markup around the text takes about 200 bytes, so leaving 400 free keeps the document under
  // the limit.
  EXPECT_TRUE(chat->ChatWithPublic(std::string(limit - 400, 'x'), "", "fits"));
  ASSERT_EQ(session.calls.size(), 1u);

  Broadcast(Ems("id=\"m\"", "<![CDATA[" + std::string(limit, 'x') + "]]>"), kLee, kAll);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.Count("from user 7 is dropped: too large"), 1u);
}

TEST_F(ChatModuleTest, TextsAreStrippedOfEncodedSurrogatesBeforeTheyGo) {
  Register();
  Forget();
  const std::string hangul = "\xED\x95\x9C";
  // ED A0 BD ED B8 80 is the surrogate pair D83D DE00 with each half encoded as three bytes; the
  // pair becomes one [Emoji], and so does the lone low half in the rich text. The Hangul syllable
  // also starts with ED, but its second byte is below A0, so a filter on the first byte alone
  // would destroy it.
  EXPECT_TRUE(chat->ChatWithPublic("a\xED\xA0\xBD\xED\xB8\x80" + hangul, "\xED\xB8\x80", "m1"));
  ASSERT_EQ(session.calls.size(), 1u);
  EXPECT_NE(session.calls[0].find("<![CDATA[a[Emoji]" + hangul + "]]>"), std::string::npos);
  EXPECT_NE(session.calls[0].find("<![CDATA[[Emoji]]]>"), std::string::npos);
}

// Control characters XML forbids, a form feed, a vertical tab or an escape pasted into a chat:
// the writer leaves them out, so every receiver's check passes what goes, and a receiver keeps an
// older client's message that holds them raw, without them. Tab and line feed stay.
TEST_F(ChatModuleTest, ControlCharactersAreLeftOutOfWhatIsSentAndTakenOutOfWhatArrives) {
  Register();
  Forget();
  // The literal is broken after \x1B because a hex escape takes in every hex digit that follows,
  // and the "e" of "esc" is one.
  EXPECT_TRUE(
      chat->ChatWithPublic("form\ffeed\x1B"
                           "esc\vtab\tkept\nline",
                           "<b>\x07r</b>", "c1"));
  ASSERT_EQ(session.calls.size(), 1u);
  const std::string prefix = "multicast " + std::to_string(kAll) + " 16390 ";
  ASSERT_EQ(session.calls[0].rfind(prefix, 0), 0u) << session.calls[0];
  // Cuts the call down to the document itself: the prefix goes from the front and the closing "
  // 0", two characters, from the end.
  const std::string sent =
      session.calls[0].substr(prefix.size(), session.calls[0].size() - prefix.size() - 2);
  EXPECT_NE(sent.find("<![CDATA[formfeedesctab\tkept\nline]]>"), std::string::npos) << sent;
  EXPECT_NE(sent.find("<![CDATA[<b>r</b>]]>"), std::string::npos) << sent;
  EXPECT_TRUE(XmlBounds::Check(sent, XmlLimits{1024 * 1024, 16, 20000}));
  // The module's own document comes back as if user 7 had sent it. The event shows 7 although the
  // XML holds the local user's id, while the name still comes from the XML.
  Broadcast(sent, kLee, kAll);
  Broadcast(Ems("sender=\"Old\" id=\"c2\"",
                "<![CDATA[old\f\x1B"
                "one]]><richtext><![CDATA[\x1B[1mr]]></richtext>"),
            kLee, kAll);
  // The plain text arrives as HTML, its line feed turned into <br> and its tab kept. Of the
  // sequence ESC [1m only the escape byte is removed, so "[1m" stays as ordinary text.
  EXPECT_EQ(
      events,
      (std::vector<std::string>{
          "chat msg 7 role=8 type=0 id=[c1] name=[Kim] text=[<span>formfeedesctab\tkept<br>line</span>] "
          "rich=[" +
              kSpanOpen + "<b>r</b></SPAN>]",
          "chat msg 7 role=8 type=0 id=[c2] name=[Old] text=[<span>oldone</span>] rich=[" + kSpanOpen +
              "[1mr</SPAN>]"}));
}

TEST_F(ChatModuleTest, CensorCommandsGoToEverybodyWithoutReadiness) {
  session.result = 0;
  EXPECT_TRUE(chat->SendChatCensorMsg(kLee));  // bound but not yet ready
  EXPECT_TRUE(chat->SendChatCensorMsg(std::string("m-1 \"x\"")));
  ASSERT_EQ(session.calls.size(), 3u);  // register, then the two commands
  // Channel 0, because the registration answer that names the public channel has not come. After
  // Register the same command goes to channel 1028, as the facade test below shows.
  EXPECT_EQ(session.calls[1], "multicast 0 16390 <chatcensor type=\"user\" id=\"7\"/> 0");
  EXPECT_EQ(session.calls[2], "multicast 0 16390 <chatcensor type=\"msg\" id=\"m-1 &quot;x&quot;\"/> 0");
  session.result = 1;
  LogCapture log;
  EXPECT_FALSE(chat->SendChatCensorMsg(kLee));
  EXPECT_FALSE(chat->SendChatCensorMsg(std::string("m2")));
  EXPECT_EQ(log.Count("ModuleChat::SendChatCensorMsg err, user id  = 7"), 1u);
  EXPECT_EQ(log.Count("ModuleChat::SendChatCensorMsg err, msg id  = m2"), 1u);
  // After this the module has no session to send through, so the last command fails although
  // session.result is back to 0.
  chat->OnUnRegister(0);
  session.result = 0;
  EXPECT_FALSE(chat->SendChatCensorMsg(kLee));  // no session
}

TEST_F(ChatModuleTest, ReceivedMessagesCarryTheirTypeTheSessionsSenderAndTheRoomsRole) {
  Register();
  Forget();
  const std::string full =
      Ems("group=\"1\" sender=\"Lee\" id=\"m1\" senderId=\"9\" senderRole=\"1\"",
          "<![CDATA[a\nb]]><richtext><![CDATA[<font style=\"color:rgb(1,2,3);\">x</font>]]></richtext>");
  // One document by three routes: the public channel gives type 0, the panelist channel type 1 and
  // a unicast type 2. The type comes from the route, as the group="1" in the XML is the same each
  // time.
  Broadcast(full, kLee, kAll);
  Broadcast(full, kLee, kPanel);
  Unicast(full, kLee, 0x4006);
  // 0x0006 is the usual flag without 0x4000.
  Broadcast(full, kLee, kAll, 0x0006);  // not chat data: ignored
  // The font element becomes a SPAN with four fixed properties. Those missing from the source stay
  // empty, and rgb(1,2,3) turns into #010203.
  const std::string tail = " id=[m1] name=[Lee] text=[<span>a<br>b</span>] rich=[<SPAN style=\"FONT-SIZE:; "
                           "FONT-WEIGHT:; COLOR:#010203; FONT-STYLE:;\">x</SPAN>]";
  // The XML names the host and role 1: the session's sender and the room's role win.
  EXPECT_EQ(events, (std::vector<std::string>{"chat msg 7 role=8 type=0" + tail, "chat msg 7 role=8 type=1" + tail,
                                              "chat msg 7 role=8 type=2" + tail}));
  Forget();
  const std::string bare = Ems("sender=\"S\" id=\"m2\" senderId=\"42\"", "<![CDATA[hi]]>");
  Broadcast(bare, kStranger, kAll);  // unknown to the room: the XML's role, absent as 8
  Broadcast(bare, 0, kAll);          // from the server: the XML's sender
  Broadcast(Ems("senderId=\"42\" senderRole=\"4\"", "<richtext>r</richtext>"), 0, kAll);
  // The third message has neither id, name nor text, and its rich text is not in CDATA. It is
  // still reported, with empty fields, and its role 4 comes from the XML because user 42 is not in
  // the room.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "chat msg 99 role=8 type=0 id=[m2] name=[S] text=[<span>hi</span>] rich=[" + kSpanOpen + "</SPAN>]",
                        "chat msg 42 role=8 type=0 id=[m2] name=[S] text=[<span>hi</span>] rich=[" + kSpanOpen + "</SPAN>]",
                        "chat msg 42 role=4 type=0 id=[] name=[] text=[<span></span>] rich=[" + kSpanOpen + "r</SPAN>]"}));
}

TEST_F(ChatModuleTest, WhatIsNotAChatMessageIsDropped) {
  Register();
  Forget();
  Broadcast("<ems><![CDATA[unclosed]]>", kLee, kAll);
  Broadcast("<other/>", kLee, kAll);
  Broadcast("", kLee, kAll);
  // The zero lands right after "<?xml", so only those five characters are read and they form no
  // document.
  Broadcast(std::string(Ems("id=\"m\"", "<![CDATA[x]]>")).insert(5, 1, '\0'), kLee, kAll);  // a zero ends it
  Broadcast(std::string(100, '<'), kLee, kAll);
  EXPECT_TRUE(events.empty());
  // Bytes after a zero are not read.
  const std::string msg = Ems("id=\"m\"", "<![CDATA[x]]>");
  Broadcast(msg + std::string(1, '\0') + "<garbage", kLee, kAll);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ChatModuleTest, TheCacheIsTakenOnlyFromTheServerAndReplaysAsPublic) {
  pdu_chat_prev_mess cache;
  for (int i = 1; i <= 3; ++i)
    cache.entries.push_back({static_cast<uint32_t>(i), Ems("sender=\"n" + std::to_string(i) + "\" id=\"c" +
                                                              std::to_string(i) + "\" senderId=\"" +
                                                              std::to_string(100 + i) + "\"",
                                                          "<![CDATA[t]]>")});
  const std::string bytes = cache.encode();
  // Before the panelist channel is known (id 0) the replay's channel 0 is no panelist channel.
  Unicast(bytes, 0, 0);
  // No registration answer has come in this test yet, and the cache is replayed all the same. The
  // senders 101 to 103 are the ones named inside the entries.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].rfind("chat msg 101 role=8 type=0 id=[c1] name=[n1]", 0), 0u);
  EXPECT_EQ(events[1].rfind("chat msg 102 role=8 type=0 id=[c2]", 0), 0u);
  EXPECT_EQ(events[2].rfind("chat msg 103 role=8 type=0 id=[c3]", 0), 0u);
  Forget();
  LogCapture log;
  // Even the host is refused, so the role does not matter here: the cache has to come from sender
  // 0.
  Unicast(bytes, kHost, 0);  // earlier messages in others' names from a user: refused
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.Count("a chat cache from user 9 is refused"), 1u);
  // A cache cut inside its second entry replays the first; a header cut short, nothing.
  Register();
  Forget();
  // The 10 bytes are the third entry's six-byte head and the last 4 bytes of the second entry's
  // text. The second entry's length then runs past the end and only the first is replayed.
  Unicast(bytes.substr(0, bytes.size() - cache.entries[2].xml.size() - 10), 0, 0);
  EXPECT_EQ(events.size(), 1u);
  Unicast(bytes.substr(0, 4), 0, 0);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ChatModuleTest, CensorIsObeyedFromTheServerHostsAndPresentersOnly) {
  const std::string user = "<chatcensor type=\"user\" id=\"42\"/>";
  const std::string msg = "<chatcensor type=\"msg\" id=\"m-9\"/>";
  Broadcast(user, kHost, kAll);
  Broadcast(msg, kPresenter, kAll);
  Broadcast(msg, 0, kAll);
  // A type other than user or msg does nothing, even from a host who may give commands.
  Broadcast("<chatcensor type=\"all\" id=\"1\"/>", kHost, kAll);
  EXPECT_EQ(events, (std::vector<std::string>{"chat censor user 42", "chat censor msg [m-9]", "chat censor msg [m-9]"}));
  Forget();
  LogCapture log;
  Broadcast(user, kLee, kAll);
  Broadcast(msg, kPanelist, kAll);
  // A command sent by unicast meets the same check, and a user the room does not know has no role
  // that would allow it.
  Unicast(user, kStranger, 0x4006);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.Count("censor command from user 7 refused"), 1u);
  EXPECT_EQ(log.Count("censor command from user 12 refused"), 1u);
  EXPECT_EQ(log.Count("censor command from user 99 refused"), 1u);
}

TEST_F(ChatModuleTest, EmotionIconsAndTheChatPush) {
  std::string icons = "smile,wink";
  chat->SetFeature(&icons);
  EXPECT_EQ(chat->EmotionIcons(), "smile,wink");
  EXPECT_EQ(events, (std::vector<std::string>{"chat icons [smile,wink]"}));
  Config* config = Singleton<Config>::instance();
  config->m_strChatPushUrl = "http://127.0.0.1:9/push?a=1";
  EXPECT_TRUE(chat->PushChatContent("hello"));
  ASSERT_NE(chat->WebAccess(), nullptr);
  EXPECT_EQ(chat->WebAccess()->GetInitURL(), "http://127.0.0.1:9/push?a=1");
  // The address is read from the configuration at each push, so a change takes effect with the
  // next one. The test looks at the address alone and waits for no reply.
  config->m_strChatPushUrl = "http://127.0.0.1:9/other";
  EXPECT_TRUE(chat->PushChatContent("again"));
  EXPECT_EQ(chat->WebAccess()->GetInitURL(), "http://127.0.0.1:9/other");
  config->m_strChatPushUrl.clear();
  EXPECT_FALSE(chat->PushChatContent("gone"));
  // An empty address turns the push off: the call returns false and the web access object made
  // earlier is gone.
  EXPECT_EQ(chat->WebAccess(), nullptr);
}

TEST_F(ChatModuleTest, TheFacadesChatSlotsAndTheRoomsSessionTypeReachTheModule) {
  const RoomModuleEntry* entry = GetRoomModule(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->exists());
  Register();
  Forget();
  // Calls through the interface pointer, so the facade's forwarding is tested along with the
  // module; each of the five slots must cause one session call.
  IRoutine* routine = facade;
  EXPECT_TRUE(routine->ChatWithPublic("a", "", "m1"));
  EXPECT_TRUE(routine->ChatWithPanelist("b", "", "m2"));
  EXPECT_TRUE(routine->ChatWithPersion("c", "", kLee, "m3"));
  EXPECT_TRUE(routine->ChatSendCensorMsg(kLee));
  EXPECT_TRUE(routine->ChatSendCensorMsg(std::string("m1")));
  ASSERT_EQ(session.calls.size(), 5u);
  EXPECT_EQ(session.calls[0].rfind("multicast " + std::to_string(kAll), 0), 0u);
  EXPECT_EQ(session.calls[1].rfind("multicast " + std::to_string(kPanel), 0), 0u);
  EXPECT_EQ(session.calls[2].rfind("unicast 7 ", 0), 0u);
  EXPECT_EQ(session.calls[3], "multicast " + std::to_string(kAll) + " 16390 <chatcensor type=\"user\" id=\"7\"/> 0");
  EXPECT_EQ(session.calls[4], "multicast " + std::to_string(kAll) + " 16390 <chatcensor type=\"msg\" id=\"m1\"/> 0");
}

}  // namespace
}  // namespace corvane_test
