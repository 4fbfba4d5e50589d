// The media-file sharing kernel with a test sink that plays the server and scripted players: the
// messages it sends byte by byte, the sink calls the server's answers give, loops, refusals and the
// owner check.
#include "engine/media/mediafile/live_on_demand.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

// Little-endian wire bytes written out by hand.
class Wire {
 public:
  Wire& u8(uint8_t v) { return raw(&v, 1); }
  Wire& u16(uint16_t v) { return le(v, 2); }
  Wire& u32(uint32_t v) { return le(v, 4); }
  Wire& u64(uint64_t v) { return le(v, 8); }
  // A string goes out as a 16-bit byte count and then its characters, with no terminator; str("")
  // is just two zero bytes.
  Wire& str(const std::string& s) {
    u16(static_cast<uint16_t>(s.size()));
    m_bytes += s;
    return *this;
  }
  // Appends without a count, for a payload that runs to the end of its message.
  Wire& bytes(const std::string& s) {
    m_bytes += s;
    return *this;
  }
  const std::string& text() const { return m_bytes; }

 private:
  // Shifting takes the low byte first whatever the host's own byte order: 2020 is 0x07E4 and
  // becomes E4 07.
  Wire& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Wire& raw(const void* p, size_t n) {
    m_bytes.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string m_bytes;
};

// One outgoing message, flattened to a string, with the flag it was sent under.
struct Sent {
  std::string bytes;
  WORD flag;
};

// Turns each confirmation into one line of text, the method's word first and its arguments after
// it in order, so a test can compare whole calls as strings. Outgoing messages are kept apart in
// sent.
class ServerSink : public ILivedemandSink {
 public:
  void OnStartLiveOnDemandConfirm(int r, const std::string& id, DWORD total, int loops, DWORD start) override {
    calls.push_back("start " + std::to_string(r) + " " + id + " " + std::to_string(total) + " " +
                    std::to_string(loops) + " " + std::to_string(start));
  }
  void OnStopLiveOnDemandConfirm(int r, const std::string& id, DWORD played, DWORD total) override {
    calls.push_back("stop " + std::to_string(r) + " " + id + " " + std::to_string(played) + " " +
                    std::to_string(total));
  }
  void OnSkipLiveOnDemandConfirm(int r, const std::string& id, DWORD time) override {
    calls.push_back("skip " + std::to_string(r) + " " + id + " " + std::to_string(time));
  }
  void OnPauseLiveOnDemandConfirm(int r, const std::string& id, DWORD time, BYTE paused) override {
    // to_string widens the BYTE to an int, so the line ends in the digit 0 or 1 and not in a raw
    // character.
    calls.push_back("pause " + std::to_string(r) + " " + id + " " + std::to_string(time) + " " +
                    std::to_string(paused));
  }
  void OnFileInit(int r, const std::string& id, DWORD total) override {
    calls.push_back("init " + std::to_string(r) + " " + id + " " + std::to_string(total));
  }
  void OnPlayLiveStatus(const std::string& id, DWORD position) override {
    calls.push_back("status " + id + " " + std::to_string(position));
  }
  int OnSendLiveData(CDataPackage& message, WORD flag) override {
    sent.push_back({message.FlattenPackage(), flag});
    // Zero reports every message as accepted; no test here makes the sending itself fail.
    return 0;
  }
  std::vector<std::string> calls;
  std::vector<Sent> sent;
};

// A local file player that records what the kernel asks of it.
struct PlayerScript {
  // The two results are handed back by Init and StartPlayer; a test sets them before the call it
  // wants to fail.
  int initResult = 0;
  int startResult = 0;
  _UCMultiMediaInfo media;
  std::vector<std::string> calls;
  // Both counters are raised in the factory's lambdas, not in the player, and run on for the whole
  // test.
  int made = 0;
  int destroyed = 0;
  // The sink the kernel gave when it asked for a player. Tests call it directly to play the part
  // of a running player.
  UcLocalFilePlayerSink* sink = nullptr;
  UcVideoCodecParam video;
  _UCAudioCodecInfo audio;
};

class ScriptedLocalPlayer final : public IUcLocalFilePlayer {
 public:
  explicit ScriptedLocalPlayer(PlayerScript* s) : m_s(s) {}
  // The comma operator records the call first and then yields the scripted result; the other
  // methods use the same form.
  int Init(const std::string& path, void*) override { return Log("Init " + path), m_s->initResult; }
  int StartPlayer() override {
    // A failed start is still recorded but leaves the player not running.
    m_running = m_s->startResult == 0;
    return Log("Start"), m_s->startResult;
  }
  int SeekFile(long long position) override { return Log("Seek " + std::to_string(position)), 0; }
  int PausePlayer(unsigned char pause) override {
    m_running = !pause;
    return Log(pause ? "Pause 1" : "Pause 0"), 0;
  }
  int StopPlayer() override {
    m_running = false;
    return Log("Stop"), 0;
  }
  int SetOpt(MULTIFILE_OPT_TYPE option, void* value) override {
    // The struct behind value is the caller's, so its contents are copied into the script for
    // checks after the call.
    if (option == MULTIFILE_OPT_VIDEOCODEC) m_s->video = *static_cast<UcVideoCodecParam*>(value);
    if (option == MULTIFILE_OPT_AUDIOCODEC) m_s->audio = *static_cast<_UCAudioCodecInfo*>(value);
    // The option is logged as its number, which is why the expected lists read "SetOpt 3" or
    // "GetOpt 0".
    return Log("SetOpt " + std::to_string(option)), 0;
  }
  int GetOpt(MULTIFILE_OPT_TYPE option, void* value) override {
    if (option == MULTIFILE_OPT_MEDIAINFO) *static_cast<_UCMultiMediaInfo*>(value) = m_s->media;
    return Log("GetOpt " + std::to_string(option)), 0;
  }
  bool IsRunning() override { return m_running; }

 private:
  void Log(const std::string& call) { m_s->calls.push_back(call); }
  PlayerScript* m_s;
  bool m_running = false;
};

// The factory's lambdas capture nothing, so they reach the current test's script through this
// pointer. SetUp sets it before installing them.
PlayerScript* g_script = nullptr;

// Gives every test a kernel wired to a recording server sink and to scripted players. Tests drive
// it from three sides: its own methods, server messages through Receive, and player reports
// through script.sink.
class LiveOnDemandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script = &script;
    CUcLiveOnDemand::PlayerFactory factory;
    factory.create = [](UcLocalFilePlayerSink* sink) -> IUcLocalFilePlayer* {
      ++g_script->made;
      g_script->sink = sink;
      return new ScriptedLocalPlayer(g_script);
    };
    factory.destroy = [](IUcLocalFilePlayer* p) {
      ++g_script->destroyed;
      delete static_cast<ScriptedLocalPlayer*>(p);
      return 0;
    };
    CUcLiveOnDemand::InstallPlayers(&factory);
    kernel = static_cast<CUcLiveOnDemand*>(CreateLiveOnDemandInterface());
    kernel->Init(&server);
    // The same number as the owner field in mine, so that item passes the owner check while
    // "local*99*..." fails it.
    long long me = 4242;
    kernel->SetOpt(MULTIFILE_OPT_USERID, &me);
    script.media.bHaveAudio = true;
    script.media.bHaveVideo = true;
    script.media.m_iFrameRate = 30;
    // This length comes back as the 64-bit total in the 2020 message, and the loop test reports it
    // as the position at the end of the file.
    script.media.m_llTotalTime = 10000;
  }
  void TearDown() override {
    // The kernel goes first, while the scripted factory is still installed and the script its
    // players write to is still alive.
    DestroyLiveOnDemandInterface(kernel);
    CUcLiveOnDemand::InstallPlayers(nullptr);
  }
  int Receive(const std::string& bytes) {
    // The package refers to the string's own bytes and must not free them, so bytes has to outlive
    // the ReceivedData call, as it does here.
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return kernel->ReceivedData(pkg);
  }
  // The file information record the module hands over before a start.
  void FileInfo(const std::string& id, int codec = 106) {
    _UcMultiMediafileInfo info;
    info.m_strFile = id;
    info.m_iAudioCodecType = codec;
    info.m_wVideoWidth = 640;
    info.m_wVideoHeight = 360;
    info.m_iVideoFps = 25;
    info.m_iWide = 1;
    kernel->SetOpt(MULTIFILE_OPT_FILEINFO, &info);
  }

  // The framework builds a new fixture object for each test, so the counters and recorded calls
  // start out empty every time.
  PlayerScript script;
  ServerSink server;
  CUcLiveOnDemand* kernel = nullptr;
  // Kind, owner, name and path in the item ID form. The path part is what the player names in its
  // reports, while messages to the server carry the whole text.
  const std::string mine = "local*4242*clip*/media/clip.mp4";
};

TEST_F(LiveOnDemandTest, RequestsGoOutByteForByte) {
  FileInfo(mine);
  // FileInfo passes only the codec number 106; rate, channels and bitrate are filled in by the
  // kernel. Only ScriptedLocalPlayer::SetOpt writes script.audio, so these checks also show that a
  // player exists before any start.
  EXPECT_EQ(script.audio.codecType, 106);
  EXPECT_EQ(script.audio.sampleRate, 44100);
  EXPECT_EQ(script.audio.channels, 2);
  EXPECT_EQ(script.audio.bitrate, 48000);
  EXPECT_EQ(script.video.cx, 640);
  EXPECT_EQ(script.video.m_iWide, 1);
  // Drops the calls made during FileInfo. The file was opened there, so no Init is expected in the
  // list below.
  script.calls.clear();
  ASSERT_EQ(kernel->StartLiveOnDemand(mine, 77, 1, 3), 0);
  // The player is started and paused at once: playback is held until the server answers the play
  // request. GetOpt then supplies the media facts for the message.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"SetOpt 3", "SetOpt 2", "Start", "Pause 1", "SetOpt 3",
                                                    "SetOpt 2", "GetOpt 0"}));
  // The sources differ by field: the frame rate is the 25 from FileInfo and not the 30 in
  // script.media, while the total of 10000 does come from script.media.
  ASSERT_EQ(server.sent.size(), 1u);
  // 2020: has audio, has video, codec, width, height, frame rate, total, further word (0), loops,
  // start time, item.
  EXPECT_EQ(server.sent[0].bytes, Wire()
                                      .u16(2020)
                                      .u8(1)
                                      .u8(1)
                                      .u32(106)
                                      .u32(640)
                                      .u32(360)
                                      .u32(25)
                                      .u64(10000)
                                      .u32(0)
                                      .u32(3)
                                      .u32(77)
                                      .str(mine)
                                      .text());
  EXPECT_EQ(server.sent[0].flag, 1);

  // A skip goes out as 2022 with command 1, and the local player seeks at once without waiting for
  // an answer.
  kernel->SkipLiveOnDemand(mine, 4000, 1);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2022).u16(1).u32(4000).str(mine).u32(1).text());
  EXPECT_EQ(script.calls.back(), "Seek 4000");
  // The last word is the opposite of the pause argument: pausing sends 0 and resuming sends 1. For
  // this local item the ID is sent empty, while the server item further down is named in full.
  kernel->PauseLiveOnDemand(mine, 4100, 1, 1);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2005).u16(3).u32(4100).str("").u32(0).text());
  kernel->PauseLiveOnDemand(mine, 4200, 1, 0);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2005).u16(3).u32(4200).str("").u32(1).text());
  kernel->PauseLiveOnDemand("server*-1*n*http://v", 9, 0, 1);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2005).u16(3).u32(9).str("server*-1*n*http://v").u32(0).text());

  // The player's units and positions.
  std::string unit = "\x00\x00\x00\x01\x65unit";
  CDataPackage packet(static_cast<unsigned>(unit.size()), unit.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(unit.size()));
  WORD flag = 4;
  EXPECT_EQ(script.sink->OnDataIndation(packet, flag, 1234), 0);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2021).u16(4).u32(1234).bytes(unit).text());
  EXPECT_EQ(server.sent.back().flag, 4);
  // The player reports a path, but the server must get the item ID, so the kernel puts the active
  // item in its place. The 0 says the file has not ended.
  script.sink->OnFilePlayPostion(5000, 0, "/media/clip.mp4");
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2007).u32(5000).str(mine).text());

  // Command 2 of the same 2022 message is the stop. It also frees the active item, which the last
  // check confirms.
  kernel->StopLiveOnDemand(mine, 6000, 1);
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2022).u16(2).u32(6000).str(mine).u32(1).text());
  EXPECT_EQ(script.calls.back(), "Stop");
  EXPECT_EQ(kernel->ActiveItem(), "");
}

TEST_F(LiveOnDemandTest, ServerAnswersBecomeSinkCalls) {
  const std::string id = mine;
  // The item must be active with a player behind it, or the calls checked after the loop would
  // have nowhere to land.
  ASSERT_EQ(kernel->StartLiveOnDemand(id, 0, 1, 1), 0);
  script.calls.clear();
  // One message from the server and the single sink call it must give.
  struct Case {
    std::string bytes;
    std::string call;
  };
  // The 16-bit word after the result is the command: 0 play, 1 skip, 2 stop, 3 pause, 4 file init.
  // The 2006 pause has no separate state word, so its one number is the state: 0 gives paused 1, 5
  // gives paused 0, and the time is reported as 0. In 2009 and 2010 the time comes first and the
  // state after it. A 2010 skip reaches the sink as a start call.
  const Case cases[] = {
      {Wire().u16(2006).u32(0).u16(0).u32(10).str(id).text(), "start 0 " + id + " 10 0 0"},
      {Wire().u16(2006).u32(0).u16(1).u32(11).str(id).text(), "skip 0 " + id + " 11"},
      {Wire().u16(2006).u32(0).u16(3).u32(0).str(id).text(), "pause 0 " + id + " 0 1"},
      {Wire().u16(2006).u32(0).u16(3).u32(5).str(id).text(), "pause 0 " + id + " 0 0"},
      {Wire().u16(2007).u32(700).str(id).text(), "status " + id + " 700"},
      {Wire().u16(2009).u32(0).u16(0).u32(12).u32(3).str(id).text(), "start 0 " + id + " 12 3 0"},
      {Wire().u16(2009).u32(0).u16(3).u32(13).u32(0).str(id).text(), "pause 0 " + id + " 13 1"},
      {Wire().u16(2010).u32(0).u16(0).u32(14).u32(2).u32(2500).str(id).text(), "start 0 " + id + " 14 2 2500"},
      {Wire().u16(2010).u32(0).u16(1).u32(15).u32(2).u32(16).str(id).text(), "start 0 " + id + " 15 2 16"},
      {Wire().u16(2010).u32(0).u16(3).u32(17).u32(1).u32(0).str(id).text(), "pause 0 " + id + " 17 0"},
      {Wire().u16(2010).u32(0).u16(4).u32(18).u32(0).u32(0).str("/media/clip.mp4").text(),
       "init 0 /media/clip.mp4 18"},
      {Wire().u16(2010).u32(0).u16(2).u32(19).u32(0).u32(20).str(id).text(), "stop 0 " + id + " 20 19"},
      {Wire().u16(2006).u32(5).u16(2).u32(21).str(id).text(), "stop 5 " + id + " 21 0"},
  };
  for (const Case& c : cases) {
    // Cleared on every pass, so the comparison also proves that no second call was made.
    server.calls.clear();
    EXPECT_EQ(Receive(c.bytes), 0);
    EXPECT_EQ(server.calls, (std::vector<std::string>{c.call}));
  }
  // The successful 2010 play seeked the paused player to the start and resumed it; skip seeked to
  // the time; stop stopped it.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"Seek 2500", "Pause 0", "Seek 15", "Stop"}));

  // Nothing for 2002 and 2004; a decoded type the kernel does not answer is logged; an unknown
  // code does not decode.
  corvane_test::LogCapture log;
  server.calls.clear();
  EXPECT_EQ(Receive(Wire().u16(2002).u32(0).text()), 0);
  EXPECT_EQ(Receive(Wire().u16(2003).u32(0).text()), 0);
  EXPECT_EQ(Receive(Wire().u16(2005).u16(0).u32(0).str("").u32(0).text()), 0);
  EXPECT_EQ(log.Count("CUcLiveOnDemand.ReceivedData.switch pduBase->GetType()=2003"), 1u);
  EXPECT_EQ(log.Count("CUcLiveOnDemand.ReceivedData.switch pduBase->GetType()=2005"), 1u);
  // Each of these is refused with 10001 and logged. Together with the empty message below they
  // make the four log lines counted.
  for (int type : {2008, 2011, 9999}) EXPECT_EQ(Receive(Wire().u16(static_cast<uint16_t>(type)).u32(1).text()), 10001);
  EXPECT_EQ(Receive(""), 10001);
  EXPECT_EQ(log.Count("CUcLiveOnDemand::ReceivedData can not decode pdu 0"), 4u);
  EXPECT_TRUE(server.calls.empty());
  // Without a sink even a well-formed position report is refused with 10001.
  kernel->Init(nullptr);
  EXPECT_EQ(Receive(Wire().u16(2007).u32(1).str(id).text()), 10001);
}

// The active item: a second start of it does nothing, another is refused until a stop; a failed
// play answer clears it; a server's position report makes its item the active one.
TEST_F(LiveOnDemandTest, OneItemAtATimeAndTheOwnerCheck) {
  ASSERT_EQ(kernel->StartLiveOnDemand(mine, 0, 1, 1), 0);
  // The repeated start returns 0 like the first, so only the unchanged message count shows that it
  // did nothing.
  size_t sent = server.sent.size();
  EXPECT_EQ(kernel->StartLiveOnDemand(mine, 0, 1, 1), 0);
  EXPECT_EQ(server.sent.size(), sent);
  EXPECT_EQ(kernel->StartLiveOnDemand("server*-1*n*http://v", 0, 0, 1), 10001);
  // Command 0 with result 7, a play that failed. The start two lines down is accepted only because
  // this cleared the active item.
  Receive(Wire().u16(2006).u32(7).u16(0).u32(0).str(mine).text());  // the server refused the play
  EXPECT_EQ(kernel->ActiveItem(), "");
  ASSERT_EQ(kernel->StartLiveOnDemand("server*-1*n*http://v", 0, 0, 1), 0);
  // A server item is started with 2022 and command 0, not with the 2020 message that describes a
  // local file.
  EXPECT_EQ(server.sent.back().bytes, Wire().u16(2022).u16(0).u32(0).str("server*-1*n*http://v").u32(1).text());
  // Frees the slot, so that the refusal below can only come from the position report.
  kernel->StopLiveOnDemand("server*-1*n*http://v", 0, 0);

  Receive(Wire().u16(2007).u32(100).str("server*-1*other*u").text());
  EXPECT_EQ(kernel->StartLiveOnDemand(mine, 0, 1, 1), 10001);
  // The server's own stop answer releases an item that was never started from here.
  Receive(Wire().u16(2006).u32(0).u16(2).u32(0).str("server*-1*other*u").text());
  EXPECT_EQ(kernel->ActiveItem(), "");

  // Another user's file, or a file of mine that does not open: 10001 and nothing sent; the player
  // that could not open its file is not kept.
  sent = server.sent.size();
  EXPECT_EQ(kernel->StartLiveOnDemand("local*99*clip*/media/clip.mp4", 0, 1, 1), 10001);
  script.initResult = 10001;
  // Taken just before the start, so the check below sees only the player made for the bad file.
  int made = script.made;
  EXPECT_EQ(kernel->StartLiveOnDemand("local*4242*bad*/media/bad.mp4", 0, 1, 1), 10001);
  EXPECT_EQ(script.made, made + 1);
  // Counts from the beginning of the test: one player given up in all the steps so far.
  EXPECT_EQ(script.destroyed, 1);
  EXPECT_EQ(server.sent.size(), sent);
  EXPECT_EQ(kernel->ActiveItem(), "");
}

// Loops: with 3 the file plays again twice and the stop goes out at the third end with time 0;
// with -1 it never stops by itself.
TEST_F(LiveOnDemandTest, LocalFilesLoopAsOftenAsAsked) {
  // Both rounds share one kernel; the second start is accepted because the first round ends with
  // no active item.
  for (int loops : {3, -1}) {
    SCOPED_TRACE(loops);
    ASSERT_EQ(kernel->StartLiveOnDemand(mine, 500, 1, loops), 0);
    // Removes what the start itself caused, leaving only the effects of the three file ends.
    script.calls.clear();
    server.sent.clear();
    // The 1 marks the end of the file. Each report stands for one complete play.
    for (int end = 0; end < 3; ++end) script.sink->OnFilePlayPostion(10000, 1, "/media/clip.mp4");
    if (loops == 3) {
      // The first two ends each give Stop and Start and the third gives Stop alone: three plays,
      // five calls.
      EXPECT_EQ(script.calls, (std::vector<std::string>{"Stop", "Start", "Stop", "Start", "Stop"}));
      ASSERT_EQ(server.sent.size(), 1u);
      // The closing word is 0 for this stop the kernel made by itself; the stop requested in the
      // first test carried 1.
      EXPECT_EQ(server.sent[0].bytes, Wire().u16(2022).u16(2).u32(0).str(mine).u32(0).text());
      EXPECT_EQ(kernel->ActiveItem(), "");
    } else {
      // All three ends restart the file, so there are six calls and nothing goes to the server.
      EXPECT_EQ(script.calls, (std::vector<std::string>{"Stop", "Start", "Stop", "Start", "Stop", "Start"}));
      EXPECT_TRUE(server.sent.empty());
      // The item would otherwise still be playing when the round ends.
      kernel->StopLiveOnDemand(mine, 0, 1);
    }
  }
  // The player made on the first start was reused for the second.
  EXPECT_EQ(script.made, 1);
}

}  // namespace
