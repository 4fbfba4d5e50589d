// The receive channels on the fake clock with stepped decode threads, fed the send channel's
// own streams at the pace they were made: one, four and sixteen users, losses and late joiners,
// sequence wrap, pacing, the configuration record, the hardware output mode (against ffmpeg
// too), intake and queue bounds, binding, the decorator, and an unbinding during a decode step
// on real threads.
#include "engine/media/video/video_channel_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <set>

#include "engine/base/tick_count.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/media/video/tests/video_test_util.h"
#include "engine/media/video/video_send_channel.h"
#include "engine/media/video/video_worker.h"
#include "tests/support/log_capture.h"
#include "tests/support/spin_until.h"
#include "tests/support/video/pre_encoded_source.h"

namespace {

using namespace video_test;

struct Picture {
  VideoDisPlayParam param;
  Bytes bytes;
};

class RecordingRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override {
    std::lock_guard<std::mutex> guard(lock);
    pictures.push_back({param, Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size)});
    pointers.push_back(data);
    return answer;
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return pictures.size();
  }
  // The frame counters of the YUYV pictures (UINT32_MAX for one without readable marks).
  std::vector<uint32_t> Counters() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<uint32_t> out;
    for (const Picture& p : pictures) {
      corvane_test::FrameMarks marks;
      const bool ok = p.param.PixFmt == UCPIXFMT_YUYV &&
                      corvane_test::ReadMarksYuyv(p.bytes.data(), p.param.Width, p.param.Height, marks);
      out.push_back(ok ? marks.counter : UINT32_MAX);
    }
    return out;
  }
  std::mutex lock;
  std::vector<Picture> pictures;
  std::vector<void*> pointers;
  int answer = 0;
};

uint32_t TimestampOf(const Packet& p) { return p.bytes.size() >= 8 ? Be32(p.bytes.data() + 4) : 0; }

void SetSequence(Packet& p, uint16_t seq) {
  p.bytes[2] = static_cast<uint8_t>(seq >> 8);
  p.bytes[3] = static_cast<uint8_t>(seq);
}

// A media packet as the sender writes it.
Packet Rtp(unsigned short flag, uint16_t seq, uint32_t ts, const Bytes& payload) {
  Packet p;
  p.flag = flag;
  p.bytes.reserve(12 + payload.size());
  p.bytes = {0x80, 0x62, 0, 0, static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16),
             static_cast<uint8_t>(ts >> 8), static_cast<uint8_t>(ts), 0, 0, 0, 7};
  SetSequence(p, seq);
  p.bytes.insert(p.bytes.end(), payload.begin(), payload.end());
  return p;
}

// A configuration packet: width, height, the quality type and rate, and the record.
Packet Config(uint16_t width, uint16_t height, uint16_t third, const Bytes& record) {
  Packet p;
  p.flag = 8;
  const uint16_t len = static_cast<uint16_t>(record.size());
  p.bytes.reserve(8 + record.size());
  p.bytes = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
             static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(third), static_cast<uint8_t>(third >> 8),
             static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8)};
  p.bytes.insert(p.bytes.end(), record.begin(), record.end());
  return p;
}

// An AVC configuration with an SPS of s bytes and a PPS of p bytes; declared lengths may lie.
Bytes AvcRecord(unsigned s, unsigned p, unsigned declaredS, unsigned declaredP, bool withPps = true) {
  Bytes r = {1, 0x42, 0, 0x1E, 0xFF, 0xE1, static_cast<uint8_t>(declaredS >> 8), static_cast<uint8_t>(declaredS)};
  for (unsigned i = 0; i < s; ++i) r.push_back(static_cast<uint8_t>(0x10 + i));
  if (!withPps) return r;
  r.push_back(1);
  r.push_back(static_cast<uint8_t>(declaredP >> 8));
  r.push_back(static_cast<uint8_t>(declaredP));
  for (unsigned i = 0; i < p; ++i) r.push_back(static_cast<uint8_t>(0xA0 + i));
  return r;
}

// Length-prefixed units of the given sizes, unit i filled with i + 1.
Bytes Units(std::initializer_list<unsigned> sizes) {
  Bytes out;
  uint8_t fill = 1;
  for (unsigned n : sizes) {
    out.insert(out.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
    out.insert(out.end(), n, fill++);
  }
  return out;
}

// The send channel's stream of frames counted 0 to frames - 1 at fps, with key frames forced
// (without a new record) at the given frames.
std::vector<Packet> EncodeStream(corvane_test::FakeClock& clock, corvane_test::SteppedWorkers& workers, int w, int h,
                                 int frames, int fps, const std::set<int>& keysAt = {}) {
  PacketSink sink;
  {
    CUcVideoSendChannel channel(&sink);
    channel.StartSend(fps);
    const int interval = 1000 / fps;
    for (int i = 0; i < frames; ++i) {
      if (keysAt.count(i)) channel.ForceKeyFrame(false);
      Bytes frame = MarkedI420(w, h, static_cast<uint32_t>(i));
      channel.OnVideoData(I420Param(w, h), frame.data(), static_cast<int>(frame.size()));
      for (int t = 0; t < interval; t += 5) {
        clock.AdvanceMs(5);
        workers.StepAll();
        HeartBeat();
      }
    }
    clock.AdvanceMs(100);
    HeartBeat();
    channel.StopSend();
  }
  return sink.packets;
}

std::vector<uint32_t> ExpectedCounters(const std::vector<Packet>& stream) {
  std::vector<uint32_t> out;
  for (const Decoded& d : DecodePackets(stream)) out.push_back(d.readable ? d.counter : UINT32_MAX);
  return out;
}

size_t MediaCount(const std::vector<Packet>& stream) {
  size_t n = 0;
  for (const Packet& p : stream) n += p.flag != 8;
  return n;
}

class ReceiveTest : public MainThreadTest {
 protected:
  void TearDown() override { mgr.reset(); }
  void Start() {
    mgr = std::make_unique<CUcVideoChannelMgr>();
    ASSERT_EQ(0, mgr->Init());
  }
  std::vector<Packet> Stream(int frames, const std::set<int>& keysAt = {}, int w = 320, int h = 240) {
    return EncodeStream(clock, workers, w, h, frames, 15, keysAt);
  }
  void Deliver(const Packet& p, long long user) {
    CDataPackage* package = Package(p.bytes);
    mgr->VideoData(p.flag, user, *package);
    package->DestroyPackage();
  }
  // Hands each packet to every user when its time stamp says it was sent, then runs on.
  void Play(const std::vector<Packet>& stream, const std::vector<long long>& users, int tailMs = 500) {
    uint32_t base = 0;
    for (const Packet& p : stream)
      if (p.flag != 8) {
        base = TimestampOf(p);
        break;
      }
    int elapsed = 0;
    for (const Packet& p : stream) {
      if (p.flag != 8) {
        const int due = static_cast<int>(TimestampOf(p) - base);
        while (elapsed < due) {
          Step();
          elapsed += 5;
        }
      }
      for (long long user : users) Deliver(p, user);
    }
    Run(tailMs);
  }
  CUcVideoChannel* Channel(int n) {
    CUcVideoChannel* c = mgr->GetChannelAndAddRef(n);
    if (c) c->Release();
    return c;
  }
  // User 1's channel in a manager without decode threads (everything stays queued), its queue
  // capped at 40 packages and 1 MiB.
  CUcVideoChannel* UndecodedChannel(IRenderer* renderer) {
    mgr = std::make_unique<CUcVideoChannelMgr>();
    mgr->SetQueueCap({40, 1u << 20});
    mgr->BindRender(1, renderer, 0);
    return Channel(0);
  }
  // A media package of user 1 with the next sequence number.
  void Media(unsigned short flag, size_t payload = 8) { Deliver(Rtp(flag, ++mediaSeq, 1000, Bytes(payload, 1)), 1); }

  std::unique_ptr<CUcVideoChannelMgr> mgr;
  uint16_t mediaSeq = 0;
};

TEST_F(ReceiveTest, EveryUsersRendererGetsEveryFrameInOrder) {
  const std::vector<Packet> stream = Stream(20, {12});
  const std::vector<uint32_t> expected = ExpectedCounters(stream);
  ASSERT_EQ(MediaCount(stream), expected.size());
  for (int users : {1, 4, 16}) {
    SCOPED_TRACE(users);
    Start();
    std::vector<std::unique_ptr<RecordingRenderer>> renderers;
    std::vector<long long> ids;
    for (int u = 0; u < users; ++u) {
      renderers.push_back(std::make_unique<RecordingRenderer>());
      ids.push_back(1000 + u);
      ASSERT_EQ(0, mgr->BindRender(ids.back(), renderers.back().get(), 0));
    }
    Play(stream, ids);
    for (auto& r : renderers) {
      EXPECT_EQ(expected, r->Counters());
      ASSERT_FALSE(r->pictures.empty());
      const VideoDisPlayParam& p = r->pictures.back().param;
      EXPECT_EQ(320, p.Width);
      EXPECT_EQ(240, p.Height);
      EXPECT_EQ(UCPIXFMT_YUYV, p.PixFmt);
      EXPECT_EQ(320u * 240u * 2u, r->pictures.back().bytes.size());
    }
    for (int u = 0; u < users; ++u) EXPECT_EQ(0u, Channel(u)->QueueLength());
    mgr.reset();
  }
}

TEST_F(ReceiveTest, ALostFrameStopsTheStreamUntilTheNextKeyFrame) {
  const std::vector<Packet> stream = Stream(20, {10});
  ASSERT_EQ(8, stream[0].flag);
  ASSERT_EQ(4, stream[1].flag);
  ASSERT_EQ(4, stream[11].flag) << "frame 10 is a key frame";
  std::vector<uint32_t> all = ExpectedCounters(stream);
  ASSERT_EQ(20u, all.size());
  Start();
  RecordingRenderer lossy, late, wrapped;
  mgr->BindRender(1, &lossy, 0);
  mgr->BindRender(2, &late, 0);
  mgr->BindRender(3, &wrapped, 0);
  const uint16_t lostSeq = static_cast<uint16_t>(stream[5].bytes[2] << 8 | stream[5].bytes[3]);
  std::vector<Packet> withLoss = stream, joinedLate = {stream[0]}, wrapping = stream;
  withLoss.erase(withLoss.begin() + 5);  // frame 4
  joinedLate.insert(joinedLate.end(), stream.begin() + 4, stream.end());
  uint16_t seq = 65530;
  for (Packet& p : wrapping)
    if (p.flag != 8) SetSequence(p, seq++);
  corvane_test::LogCapture log;
  // The three streams are played side by side so that they share the clock.
  std::vector<std::pair<long long, const std::vector<Packet>*>> plays = {
      {1, &withLoss}, {2, &joinedLate}, {3, &wrapping}};
  uint32_t base = TimestampOf(stream[1]);
  int elapsed = 0;
  std::vector<size_t> next(3, 0);
  for (bool any = true; any;) {
    any = false;
    for (size_t i = 0; i < plays.size(); ++i) {
      const std::vector<Packet>& s = *plays[i].second;
      while (next[i] < s.size() &&
             (s[next[i]].flag == 8 || static_cast<int>(TimestampOf(s[next[i]]) - base) <= elapsed))
        Deliver(s[next[i]++], plays[i].first);
      any = any || next[i] < s.size();
    }
    Step();
    elapsed += 5;
  }
  Run(500);
  std::vector<uint32_t> beforeLoss(all.begin(), all.begin() + 4), fromKey(all.begin() + 10, all.end());
  std::vector<uint32_t> lossExpected = beforeLoss;
  lossExpected.insert(lossExpected.end(), fromKey.begin(), fromKey.end());
  EXPECT_EQ(lossExpected, lossy.Counters()) << "frames 5 to 9 are dropped";
  EXPECT_EQ(fromKey, late.Counters()) << "a late joiner waits for its key frame";
  EXPECT_EQ(all, wrapped.Counters()) << "65535 is followed by 0";
  const std::string expect = " expect " + std::to_string(lostSeq) + " but recv ";
  EXPECT_EQ(1u, log.Count(expect + std::to_string(static_cast<uint16_t>(lostSeq + 1))));
  EXPECT_EQ(5u, log.Count(expect)) << "each later frame is logged the same way";
}

// Holds a reference to a channel made outside a manager.
struct Held {
  explicit Held(CUcVideoChannel* c) : channel(c) {}
  ~Held() { channel->Release(); }
  CUcVideoChannel* operator->() const { return channel; }
  CUcVideoChannel* channel;
};

TEST_F(ReceiveTest, PacingHoldsAFrameUntilMostOfItsStepHasPassed) {
  clock.AdvanceMs(1000);  // a local time of 0 counts as no pass yet
  Held channel(new CUcVideoChannel(1, nullptr, 0));
  auto queue = [&](unsigned n, uint32_t ts) {
    while (channel->QueueLength() > 0) channel->OnDecode();
    for (unsigned i = 0; i < n; ++i) {
      Packet p = Rtp(5, 1, ts, {});
      CDataPackage* package = Package(p.bytes);
      channel->VideoData(5, *package);
      package->DestroyPackage();
    }
  };
  bool skip = false;
  // Two key frames since the configuration record: the frames are paced.
  ASSERT_TRUE(channel->RenderControl(true, 4000, skip));
  struct Case {
    unsigned queued;
    uint32_t ts, newest;
    int heldMs;
  } cases[] = {
      {2, 5040, 5040, 32},  // 80 % of 40 ms
      {5, 5040, 5040, 28},  // 70 % with a long queue
      {2, 5301, 5301, 0},   // a step of more than 300 ms
      {2, 5040, 5541, 0},   // more than 500 ms behind the newest
      {2, 5000, 5000, 0},   // no step
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ts);
    ASSERT_TRUE(channel->RenderControl(true, 5000, skip));
    queue(k.queued, k.newest);
    for (int waited = 0; waited < k.heldMs; ++waited) {
      ASSERT_FALSE(channel->RenderControl(false, k.ts, skip)) << waited;
      clock.AdvanceMs(1);
    }
    EXPECT_TRUE(channel->RenderControl(false, k.ts, skip));
    EXPECT_FALSE(skip);
    clock.AdvanceMs(100);
  }
  queue(0, 0);

  // Before the second key frame frames are never held, only marked to be skipped.
  struct SkipCase {
    int elapsedMs;
    uint32_t step;
    bool skip;
  } skips[] = {{9, 5, true}, {10, 5, false}, {10, 50, false}, {10, 51, true}, {40, 40, false}};
  for (const SkipCase& k : skips) {
    SCOPED_TRACE(k.elapsedMs * 1000 + static_cast<int>(k.step));
    Held fresh(new CUcVideoChannel(2, nullptr, 0));
    ASSERT_TRUE(fresh->RenderControl(true, 7000, skip));
    clock.AdvanceMs(k.elapsedMs);
    EXPECT_TRUE(fresh->RenderControl(false, 7000 + k.step, skip));
    EXPECT_EQ(k.skip, skip);
  }
}

// A renderer that notes the clock at each picture.
class TimingRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam&, void*, int) override {
    std::lock_guard<std::mutex> guard(lock);
    times.push_back(get_tick_count());
    return 0;
  }
  std::vector<uint32_t> Times() {
    std::lock_guard<std::mutex> guard(lock);
    return times;
  }
  std::mutex lock;
  std::vector<uint32_t> times;
};

// A shared media file's pictures are decoded when their sound is heard: the sound of each owner
// time is heard 300 ms after the pictures of that time arrive, and each picture reaches the
// renderer that long after its arrival, less the release lead, while a camera's same stream
// beside it is drawn on arrival. The owner's clock is far from this one.
TEST_F(ReceiveTest, AMediaFilesPicturesAreDrawnInStepWithItsSound) {
  CLodAvSync::Instance().Reset();
  Start();
  const std::vector<Packet> stream = Stream(20, {12});
  TimingRenderer media, camera;
  ASSERT_EQ(0, mgr->BindRender(CLodAvSync::kPictureUser, &media, 0));
  ASSERT_EQ(0, mgr->BindRender(1001, &camera, 0));
  const uint32_t soundLater = 300, lead = static_cast<uint32_t>(CLodAvSync::kReleaseLeadMs);
  uint32_t base = 0;
  for (const Packet& p : stream)
    if (p.flag != 8) {
      base = TimestampOf(p);
      break;
    }
  const uint32_t owner0 = 3000000000u;  // the owner's time of the first picture
  const uint32_t local0 = get_tick_count();
  // Local time = owner time + arrival; the sound of owner time t is heard at t + arrival + 300.
  const uint32_t arrival = local0 - owner0;
  std::vector<uint32_t> arrived;
  uint32_t elapsed = 0;
  auto step = [&] {
    const uint32_t now = get_tick_count();
    CLodAvSync::Instance().NoteSound(now - arrival, now + soundLater, now);
    Step();
    elapsed += 5;
  };
  for (Packet p : stream) {
    if (p.flag != 8) {
      const uint32_t due = TimestampOf(p) - base;
      while (elapsed < due) step();
      const uint32_t stamp = owner0 + due;
      for (int i = 0; i < 4; ++i) p.bytes[4 + i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
      arrived.push_back(get_tick_count());
    }
    Deliver(p, CLodAvSync::kPictureUser);
    Deliver(p, 1001);
  }
  for (int i = 0; i < 200; ++i) step();
  const std::vector<uint32_t> drawn = media.Times(), onArrival = camera.Times();
  ASSERT_EQ(arrived.size(), drawn.size());
  ASSERT_EQ(arrived.size(), onArrival.size());
  for (size_t k = 0; k < arrived.size(); ++k) {
    SCOPED_TRACE(k);
    // Released at the first decode step at or after its time (steps of 5 ms).
    const int32_t late = static_cast<int32_t>(drawn[k] - (arrived[k] + soundLater - lead));
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 5);
    EXPECT_LE(static_cast<int32_t>(onArrival[k] - arrived[k]), 10) << "within two decode steps";
  }
  mgr.reset();
  CLodAvSync::Instance().Reset();
}

// The wait itself: the sound's offset is smoothed over the owner's 20 ms rounding and set anew on
// a jump; no sound heard in the last second, a wait beyond a second, a picture already behind its
// sound or a reset holds nothing.
TEST_F(ReceiveTest, AMediaFilesPicturesWaitOnlyForSoundThatIsHeard) {
  CLodAvSync sync;
  const uint32_t clockApart = 4294967000u;  // owner time = local time + this, wrapping
  uint32_t now = 1000;
  EXPECT_EQ(0u, sync.PictureWait(now + clockApart, now)) << "no sound yet";
  // Each unit's owner time is rounded down by 0 to 19 ms, and its sound heard 500 ms later:
  // offsets of 500 to 519 ms from the other clock, 509.5 on average.
  int32_t least = INT32_MAX, most = INT32_MIN;
  for (int i = 0; i < 400; ++i) {
    now += 10;
    const uint32_t content = now + clockApart;
    sync.NoteSound(content - static_cast<uint32_t>(i % 20), now + 500, now);
    if (i < 100) continue;
    const int32_t offset = static_cast<int32_t>(sync.Snapshot().soundOffset + clockApart);
    least = std::min(least, offset);
    most = std::max(most, offset);
  }
  EXPECT_GE(least, 503);
  EXPECT_LE(most, 516);
  // A jump (a drained backlog, another owner) is taken at once.
  sync.NoteSound(now + clockApart, now + 800, now);
  EXPECT_EQ(800u, sync.Snapshot().soundOffset + clockApart);

  struct Case {
    const char* what;
    int32_t arriveBeforeSoundMs;
    uint32_t sinceNoteMs;
    uint32_t expected;
  } cases[] = {
      {"the sound comes 250 ms later", 250, 0, 250 - CLodAvSync::kReleaseLeadMs},
      {"a second and more: no real delay", CLodAvSync::kMaxWaitMs + CLodAvSync::kReleaseLeadMs + 1, 0, 0},
      {"just within a second", CLodAvSync::kMaxWaitMs + CLodAvSync::kReleaseLeadMs, 0,
       CLodAvSync::kMaxWaitMs},
      {"the picture is behind its sound", 10, 0, 0},
      {"sound last heard over a second ago", 250, 1001, 0},
      {"sound heard a second ago", 250, 1000, 250 - CLodAvSync::kReleaseLeadMs},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t noted = 50000, stamp = 7000, offset = 800;
    sync.Reset();
    sync.NoteSound(stamp, stamp + offset, noted);
    const uint32_t at = noted + k.sinceNoteMs;
    // A picture stamped s is heard with its sound at s + offset, arriveBeforeSoundMs after now.
    const uint32_t s = at + static_cast<uint32_t>(k.arriveBeforeSoundMs) - offset;
    EXPECT_EQ(k.expected, sync.PictureWait(s, at));
  }
  sync.Reset();
  EXPECT_EQ(0u, sync.PictureWait(7000, 50000)) << "after a reset";
}

TEST_F(ReceiveTest, TheConfigurationRecordOpensTheDecoderAndSetsTheStreamsDescription) {
  const std::vector<Packet> stream = Stream(3);
  ASSERT_EQ(8, stream[0].flag);
  Start();
  RecordingRenderer renderer;
  mgr->BindRender(1, &renderer, 0);
  int qp = 0, fps = 0;
  VideoDisPlayParam param;
  EXPECT_EQ(10001, mgr->GetVideoInfo(2, qp, fps, param));
  ASSERT_EQ(0, mgr->GetVideoInfo(1, qp, fps, param));
  EXPECT_FLOAT_EQ(1.777777f, param.DisplayRatio);
  const Bytes record = RecordOf(stream[0]);
  struct Case {
    uint16_t width, height, third;
    int qp, fps;
    float ratio;
  } cases[] = {
      {640, 480, (5 << 12) | 15, 5, 15, 1.3333334f},
      {1280, 720, (15 << 12) | 0xFFF, 15, 4095, 1280.0f / 720.0f},
      {640, 0, 30, 0, 30, 1280.0f / 720.0f},  // a height of 0 keeps the ratio
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.third);
    Deliver(Config(k.width, k.height, k.third, record), 1);
    Step();
    ASSERT_EQ(0, mgr->GetVideoInfo(1, qp, fps, param));
    EXPECT_EQ(k.qp, qp);
    EXPECT_EQ(k.fps, fps);
    EXPECT_FLOAT_EQ(k.ratio, param.DisplayRatio);
    EXPECT_EQ(320, param.Width) << "the size comes from the decoder, not from the record's head";
    EXPECT_EQ(240, param.Height);
  }
  EXPECT_TRUE(Channel(0)->WaitingForKey()) << "a record changes neither the wait for a key frame";
}

TEST_F(ReceiveTest, TheAvcConfigurationGivesTheStartCodeFormOrLogsTheFailedCheck) {
  Held channel(new CUcVideoChannel(1, nullptr, 0));
  const Bytes good = AvcRecord(10, 4, 10, 4);
  // The checks up to the PPS's length leave the form as it was; the later ones empty it.
  struct Case {
    const char* name;
    Bytes record;
    const char* check;  // null: the form is made
    bool emptied;
  } cases[] = {
      {"eight bytes", Bytes(good.begin(), good.begin() + 8), "dwLen > 8", false},
      {"no SPS", AvcRecord(0, 4, 0, 4), "nSPSLen > 0", false},
      {"SPS past the end", AvcRecord(10, 0, 20, 0, false), "dwLen > (nSPSLen + 8)", false},
      {"SPS of 128", AvcRecord(128, 4, 128, 4), "nSPSLen < 128", false},
      {"no room for the PPS length", Bytes(good.begin(), good.begin() + 20), "dwLen >= (nSPSLen + 11)", false},
      {"PPS past the end", AvcRecord(10, 4, 10, 5), "dwLen >= nPos + nPPS", false},
      {"SPS of 124", AvcRecord(124, 1, 124, 1), "nPos < 128", true},
      {"form over 128", AvcRecord(100, 20, 100, 20), "nPos <=128", true},
      {"good", good, nullptr, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    channel->ParseAVCConfigure(good.data(), static_cast<unsigned>(good.size()));
    ASSERT_EQ(26u, channel->Form().size());
    corvane_test::LogCapture log;
    // An exact copy: a read past the record's end is caught.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[k.record.size()]);
    memcpy(exact.get(), k.record.data(), k.record.size());
    channel->ParseAVCConfigure(exact.get(), static_cast<unsigned>(k.record.size()));
    if (k.check) {
      EXPECT_EQ(1u, log.Count(k.check));
      EXPECT_EQ(k.emptied ? 0u : 26u, channel->Form().size());
      continue;
    }
    const Bytes start = {0, 0, 0, 1};
    Bytes form = start;
    form.insert(form.end(), good.begin() + 8, good.begin() + 18);
    form.insert(form.end(), start.begin(), start.end());
    form.insert(form.end(), good.begin() + 21, good.end());
    form.insert(form.end(), start.begin(), start.end());
    EXPECT_EQ(form, Bytes(channel->Form().begin(), channel->Form().end()));
  }
}

TEST_F(ReceiveTest, HardwareModeHandsOnTheLastUnitInStartCodeForm) {
  Start();
  mgr->SetHardDecoder(1);
  RecordingRenderer renderer;
  mgr->BindRender(1, &renderer, 0);
  const Bytes record = AvcRecord(10, 4, 10, 4);
  uint16_t seq = 0;
  auto media = [&](unsigned short flag, const Bytes& payload) {
    Deliver(Rtp(flag, ++seq, 1000, payload), 1);
    Step();
  };
  media(4, Units({20, 4, 1000}));
  EXPECT_EQ(0u, renderer.Count()) << "nothing before a configuration record";
  EXPECT_TRUE(Channel(0)->WaitingForKey());
  Deliver(Config(320, 240, 15, record), 1);
  Step();
  media(5, Units({30}));
  EXPECT_EQ(0u, renderer.Count()) << "the stream still waits for its key frame";

  const Bytes start = {0, 0, 0, 1};
  const std::string& form = Channel(0)->Form();
  ASSERT_EQ(26u, form.size());
  Bytes lastUnit = Units({1000});
  lastUnit = Bytes(lastUnit.begin() + 4, lastUnit.end());
  std::fill(lastUnit.begin(), lastUnit.end(), 3);
  const Bytes oversized = {0, 0, 0x10, 0, 0x65, 1, 2, 3};
  struct Case {
    const char* name;
    unsigned short flag;
    Bytes payload;
    bool shown;
    unsigned pixFmt;
    Bytes head;  // what the output starts with
    Bytes unit;  // what follows
  } cases[] = {
      {"key, three units", 4, Units({20, 4, 1000}), true, UCPIXFMT_H264_KEY, Bytes(form.begin(), form.end()), lastUnit},
      {"frame, one unit", 5, Units({30}), true, UCPIXFMT_H264_FRAME, start, Bytes(30, 1)},
      {"first prefix too long", 5, oversized, true, UCPIXFMT_H264_FRAME, start, oversized},
      {"four bytes", 5, Bytes{0, 0, 0, 1}, false, 0, {}, {}},
      {"a prefix and nothing", 5, Units({20, 0}), false, 0, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const size_t before = renderer.Count();
    media(k.flag, k.payload);
    ASSERT_EQ(before + (k.shown ? 1 : 0), renderer.Count());
    if (!k.shown) continue;
    const Picture& p = renderer.pictures.back();
    EXPECT_EQ(k.pixFmt, p.param.PixFmt);
    Bytes expected = k.head;
    expected.insert(expected.end(), k.unit.begin(), k.unit.end());
    EXPECT_EQ(expected, p.bytes);
  }
  // The output buffer is reused and grows only.
  EXPECT_EQ(renderer.pointers[0], renderer.pointers[1]);
}

TEST_F(ReceiveTest, SwitchingTheOutputModeWaitsForTheNextKeyFrame) {
  const std::vector<Packet> stream = Stream(20, {10});
  Start();
  RecordingRenderer renderer;
  mgr->BindRender(1, &renderer, 0);
  std::vector<Packet> first(stream.begin(), stream.begin() + 6), rest(stream.begin() + 6, stream.end());
  Play(first, {1}, 0);
  Run(100);
  EXPECT_EQ(5u, renderer.Count());
  mgr->SetHardDecoder(1);
  EXPECT_TRUE(Channel(0)->WaitingForKey());
  Play(rest, {1});
  ASSERT_EQ(5u + 10u, renderer.Count()) << "frames 5 to 9 wait for the key frame";
  EXPECT_EQ(UCPIXFMT_YUYV, renderer.pictures[4].param.PixFmt);
  EXPECT_EQ(UCPIXFMT_H264_KEY, renderer.pictures[5].param.PixFmt);
  const std::string& form = Channel(0)->Form();
  EXPECT_EQ(Bytes(form.begin(), form.end()), Bytes(renderer.pictures[5].bytes.begin(),
                                                    renderer.pictures[5].bytes.begin() + static_cast<long>(form.size())));
  for (size_t i = 6; i < renderer.pictures.size(); ++i) EXPECT_EQ(UCPIXFMT_H264_FRAME, renderer.pictures[i].param.PixFmt);
}

class ReceiveAgainstFfmpeg : public ReceiveTest {};

TEST_F(ReceiveAgainstFfmpeg, HardwareOutputIsAStreamFfmpegDecodesFrameForFrame) {
  REQUIRE_PEER("ffmpeg");
  const std::vector<Packet> stream = Stream(24, {8, 16});
  const std::vector<uint32_t> expected = ExpectedCounters(stream);
  Start();
  mgr->SetHardDecoder(1);
  RecordingRenderer renderer;
  mgr->BindRender(1, &renderer, 0);
  Play(stream, {1});
  ASSERT_EQ(expected.size(), renderer.Count());
  Bytes annexB;
  size_t keys = 0;
  const std::string& form = Channel(0)->Form();
  for (const Picture& p : renderer.pictures) {
    if (p.param.PixFmt == UCPIXFMT_H264_KEY) {
      ++keys;
      EXPECT_EQ(Bytes(form.begin(), form.end()), Bytes(p.bytes.begin(), p.bytes.begin() + static_cast<long>(form.size())));
    }
    annexB.insert(annexB.end(), p.bytes.begin(), p.bytes.end());
  }
  EXPECT_EQ(3u, keys);
  media_interop::TempDir dir;
  WriteFile(dir.File("out.h264"), annexB);
  media_interop::ProgramResult r = media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f",
                                                              "h264", "-i", dir.File("out.h264"), "-f", "rawvideo",
                                                              "-pix_fmt", "yuv420p", dir.File("out.yuv")});
  ASSERT_EQ(0, r.status) << r.err;
  const Bytes yuv = ReadFile(dir.File("out.yuv"));
  const size_t frame = 320 * 240 * 3 / 2;
  ASSERT_EQ(expected.size() * frame, yuv.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    corvane_test::FrameMarks marks;
    ASSERT_TRUE(corvane_test::ReadMarks(yuv.data() + i * frame, 320, 240, 320, marks)) << i;
    EXPECT_EQ(expected[i], marks.counter) << i;
  }
}

// A camera that encodes itself repeats its record before every key frame (the pre-encoded send
// path sends it each time). The channel keeps the decoder while the record stays the same and
// opens a new one when it changes; every picture is ffmpeg's own decode of the stream.
TEST_F(ReceiveAgainstFfmpeg, ARecordRepeatedBeforeEachKeyFrameKeepsTheDecoderAndItsPicturesAreFfmpegs) {
  REQUIRE_PEER("ffmpeg");
  struct Camera {
    int width, height, frames, keyInterval;
  } cameras[] = {{320, 240, 12, 4}, {176, 144, 8, 4}};  // the sender's camera changes its size
  PacketSink sink;
  std::vector<std::vector<Packet>> sent;
  {
    CUcVideoSendChannel channel(&sink);
    for (const Camera& camera : cameras) {
      corvane_test::PreEncodedSource source;
      ASSERT_TRUE(source.Make(camera.width, camera.height, camera.frames, camera.keyInterval))
          << source.Error();
      const size_t first = sink.packets.size();
      VideoParam param = I420Param(camera.width, camera.height);
      for (const auto& picture : source.Pictures()) {
        for (const auto& unit : picture.units) {
          Bytes given = unit.bytes;
          param.PixFmt = unit.format;
          const DATAFLAG df = unit.format == 2000 ? 8 : unit.format == 2001 ? 4 : 5;
          channel.PacketRTPPacketBYHARD(param, df, given.data(), static_cast<DWORD>(given.size()), 0);
        }
        clock.AdvanceMs(66);
        HeartBeat();
      }
      sent.emplace_back(sink.packets.begin() + static_cast<long>(first), sink.packets.end());
    }
  }
  // ffmpeg decodes each camera's stream on its own (it would scale the second to the first's
  // size), and its I420 is repacked into YUYV as the renderer gets it.
  std::vector<Bytes> expected;
  std::vector<std::pair<int, int>> sizes;
  size_t records = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    for (const Packet& p : sent[i]) records += p.flag == 8;
    media_interop::TempDir dir;
    WriteFile(dir.File("in.h264"), ToAnnexB(sent[i]));
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "h264", "-i", dir.File("in.h264"), "-f",
         "rawvideo", "-pix_fmt", "yuv420p", dir.File("out.yuv")});
    ASSERT_EQ(0, r.status) << r.err;
    const Bytes yuv = ReadFile(dir.File("out.yuv"));
    const int w = cameras[i].width, h = cameras[i].height;
    const size_t frame = static_cast<size_t>(w) * static_cast<size_t>(h) * 3 / 2;
    ASSERT_EQ(static_cast<size_t>(cameras[i].frames) * frame, yuv.size());
    const size_t cw = static_cast<size_t>(w / 2), ch = static_cast<size_t>(h / 2);
    for (size_t f = 0; f < yuv.size() / frame; ++f) {
      const uint8_t* y = yuv.data() + f * frame;
      const uint8_t* u = y + 4 * cw * ch;
      const uint8_t* v = u + cw * ch;
      Bytes yuyv(8 * cw * ch);
      for (size_t row = 0; row < 2 * ch; ++row)
        for (size_t x = 0; x < cw; ++x) {
          uint8_t* out = yuyv.data() + (row * cw + x) * 4;
          out[0] = y[row * 2 * cw + 2 * x];
          out[1] = u[row / 2 * cw + x];
          out[2] = y[row * 2 * cw + 2 * x + 1];
          out[3] = v[row / 2 * cw + x];
        }
      expected.push_back(yuyv);
      sizes.emplace_back(w, h);
    }
  }
  ASSERT_EQ(5u, records) << "a record before each key frame";
  Start();
  RecordingRenderer renderer;
  mgr->BindRender(1, &renderer, 0);
  std::vector<Packet> stream = sent[0];
  stream.insert(stream.end(), sent[1].begin(), sent[1].end());
  corvane_test::LogCapture log;
  Play(stream, {1});
  CLogWrapper::Instance()->Flush();
  EXPECT_EQ(2u, log.Count("CUcVideoChannel.m_pVideoCodec ,create m_pVideoCodec="))
      << "one decoder for each record that differs from the one before";
  ASSERT_EQ(expected.size(), renderer.Count());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Picture& p = renderer.pictures[i];
    EXPECT_EQ(sizes[i].first, p.param.Width) << i;
    EXPECT_EQ(sizes[i].second, p.param.Height) << i;
    EXPECT_TRUE(expected[i] == p.bytes) << "picture " << i << " differs from ffmpeg's";
  }
}

TEST_F(ReceiveTest, IntakeTrimsAtKeyFramesAndBoundsAQueueNobodyDecodes) {
  RecordingRenderer renderer;
  CUcVideoChannel* channel = UndecodedChannel(&renderer);
  auto media = [&](unsigned short flag, size_t payload = 8) { Media(flag, payload); };
  corvane_test::LogCapture log;

  // A package for a user without channel is left alone.
  Packet stray = Rtp(4, 1, 1, Bytes(4, 0));
  CDataPackage* package = Package(stray.bytes);
  mgr->VideoData(4, 99, *package);
  EXPECT_EQ(stray.bytes.size(), package->GetPackageLength());
  package->DestroyPackage();
  EXPECT_EQ(1u, log.Count("CUcVideoChannelMgr::VideoData(99) can not find channel"));

  // Media packages too short for their RTP head are dropped at once; a short record is not.
  Deliver({4, Bytes(11, 0)}, 1);
  Deliver({5, Bytes(3, 0)}, 1);
  EXPECT_EQ(2u, log.Count("short package dropped"));
  EXPECT_EQ(0u, channel->QueueLength());
  Deliver({8, Bytes(3, 0)}, 1);
  Deliver({6, Bytes(20, 0)}, 1);
  EXPECT_EQ(1u, log.Count("get a not viode package!!!! data type=6"));
  EXPECT_EQ(2u, channel->QueueLength()) << "a foreign package is queued all the same";

  // 31 queued: another frame joins; a key frame first removes the other frames.
  media(4);
  for (int i = 0; i < 28; ++i) media(5);
  ASSERT_EQ(31u, channel->QueueLength());
  media(5);
  EXPECT_EQ(32u, channel->QueueLength());
  log.Clear();
  media(4);
  EXPECT_EQ(30u, log.Count("CUcVideoChannel::VideoData (*iter1).df =")) << "one line per removed frame";
  EXPECT_EQ(1u, log.Count("(*iter1).df =6, data_size=32"));
  EXPECT_EQ(3u, channel->QueueLength()) << "the record and both key frames stay";

  // Frames alone never trim; at the cap they go and the stream waits for a key frame.
  while (channel->QueueLength() > 0) channel->OnDecode();
  EXPECT_FALSE(channel->WaitingForKey());
  for (int i = 0; i < 40; ++i) media(5);
  ASSERT_EQ(40u, channel->QueueLength());
  log.Clear();
  media(5);
  EXPECT_EQ(1u, channel->QueueLength()) << "the newest frame";
  EXPECT_EQ(40u, log.Count(", queue at its cap"));
  EXPECT_TRUE(channel->WaitingForKey());

  // The byte bound drops from the front once the other frames are gone.
  for (int i = 0; i < 5; ++i) media(4, 300000);
  EXPECT_LE(channel->QueueBytes(), 1u << 20);
  EXPECT_GE(channel->QueueBytes(), 3u * 300000u);
  EXPECT_EQ(0u, renderer.Count());
}

// A decoder that fell behind with a key frame queued: at the cap that key frame goes with the
// frames after it, so the frames that come next wait for a new key frame rather than follow the
// old one out of order, each logged "expect … but recv" until the next key frame.
TEST_F(ReceiveTest, AfterTheCapTheStreamResumesAtAKeyFrameThatCameAfterIt) {
  RecordingRenderer renderer;
  CUcVideoChannel* channel = UndecodedChannel(&renderer);
  auto media = [&](unsigned short flag) { Media(flag); };
  auto drain = [&] {
    while (channel->QueueLength() > 0) channel->OnDecode();
  };
  corvane_test::LogCapture log;
  Deliver({8, Bytes(3, 0)}, 1);  // a record stays through the cap
  media(4);
  for (int i = 0; i < 38; ++i) media(5);
  ASSERT_EQ(40u, channel->QueueLength());
  for (int i = 0; i < 3; ++i) media(5);
  EXPECT_EQ(4u, channel->QueueLength()) << "the record and the three newest frames";
  drain();
  CLogWrapper::Instance()->Flush();
  EXPECT_EQ(0u, log.Count(" but recv "));
  EXPECT_TRUE(channel->WaitingForKey());
  media(4);
  media(5);
  drain();
  CLogWrapper::Instance()->Flush();
  EXPECT_FALSE(channel->WaitingForKey());
  EXPECT_EQ(mediaSeq, channel->LastSequence()) << "the new key frame and the frame after it decoded";
  EXPECT_EQ(0u, log.Count(" but recv "));
}

TEST_F(ReceiveTest, BindingBalancesTheDecodeThreadsAndKeepsTheFirstRenderer) {
  const std::vector<Packet> stream = Stream(4);
  Start();
  RecordingRenderer a, b;
  for (long long user : {1, 2, 3}) mgr->BindRender(user, &a, 0);
  EXPECT_EQ(0, Channel(0)->ThreadIndex());
  EXPECT_EQ(1, Channel(1)->ThreadIndex());
  EXPECT_EQ(2, Channel(2)->ThreadIndex());
  CUcVideoChannel* first = Channel(1);
  mgr->BindRender(2, &b, 1);
  EXPECT_EQ(first, Channel(1)) << "binding twice keeps the first channel";
  EXPECT_EQ(3u, mgr->ChannelCount());
  Play(stream, {2});
  EXPECT_EQ(4u, a.Count()) << "and its renderer";
  EXPECT_EQ(0u, b.Count());
  corvane_test::LogCapture log;
  EXPECT_EQ(0, mgr->UnbindRender(2));
  EXPECT_EQ(0, mgr->UnbindRender(2));
  EXPECT_EQ(1u, log.Count("CUcVideoChannelMgr::UnbindRender can not find id2"));
  EXPECT_EQ(0, mgr->ThreadLoad(1));
  mgr->BindRender(4, &b, 0);
  EXPECT_EQ(1, Channel(2)->ThreadIndex()) << "the freed thread takes the next user";
  Play(stream, {4});
  EXPECT_EQ(4u, b.Count());
}

// A worker event that keeps what each pass asked: the waits and the wakes.
struct WaitLog : voe::EventWrapper {
  bool Set() override {
    ++sets;
    return true;
  }
  EventTypeWrapper Wait(unsigned long ms) override {
    waits.push_back(ms);
    return kEventTimeout;
  }
  int sets = 0;
  std::vector<unsigned long> waits;
};
std::vector<WaitLog*> g_waitLogs;

TEST_F(ReceiveTest, AnIdleDecodeThreadSleepsUntilAFrameForItsChannelWakesIt) {
  const std::vector<Packet> stream = Stream(6);
  CUCLnxThreadTaskImpl::Factory factory;
  factory.thread = &corvane_test::SteppedWorkers::MakeThread;
  factory.event = [] () -> voe::EventWrapper* {
    g_waitLogs.push_back(new WaitLog);
    return g_waitLogs.back();
  };
  g_waitLogs.clear();
  video_worker::Install(&factory);
  Start();
  ASSERT_EQ(3u, g_waitLogs.size());
  RecordingRenderer renderer;
  ASSERT_EQ(0, mgr->BindRender(7, &renderer, 0));
  ASSERT_EQ(0, Channel(0)->ThreadIndex());
  WaitLog& own = *g_waitLogs[0];
  Step();
  EXPECT_EQ(100u, own.waits.back()) << "nothing queued: a long sleep";
  ASSERT_GE(stream.size(), 3u);
  ASSERT_EQ(8, stream[0].flag);
  ASSERT_NE(8, stream[1].flag);
  for (WaitLog* log : g_waitLogs) log->sets = 0;
  Deliver(stream[0], 7);
  Deliver(stream[1], 7);
  EXPECT_EQ(2, own.sets) << "every packet wakes its channel's thread";
  EXPECT_EQ(0, g_waitLogs[1]->sets);
  EXPECT_EQ(0, g_waitLogs[2]->sets);
  // One packet a pass: with a frame left the thread comes round at the 5 ms floor.
  Step();
  EXPECT_EQ(5u, own.waits.back());
  EXPECT_EQ(0u, renderer.Count());
  Step();
  EXPECT_EQ(100u, own.waits.back());
  EXPECT_EQ(1u, renderer.Count());
  Run(60);
  Play(std::vector<Packet>(stream.begin() + 2, stream.end()), {7});
  EXPECT_EQ(ExpectedCounters(stream), renderer.Counters());
  for (unsigned long ms : own.waits) EXPECT_TRUE(ms == 5u || ms == 100u) << ms;
  EXPECT_EQ(100u, own.waits.back());
  mgr.reset();
  g_waitLogs.clear();
  video_worker::Install(nullptr);
}

TEST(DecoratorRender, ConvertsToYuyvInSoftwareModeAndPassesThroughInHardwareMode) {
  RecordingRenderer inner;
  CDecoratorRender decorator(&inner);
  Bytes i420 = MarkedI420(320, 240, 9);
  VideoDisPlayParam p;
  p.Width = 320;
  p.Height = 240;
  p.PixFmt = UCPIXFMT_I420;
  p.DisplayRatio = 1.25f;
  ASSERT_EQ(0, decorator.OnVideoData(p, i420.data(), static_cast<int>(i420.size())));
  ASSERT_EQ(1u, inner.Count());
  const Picture& yuyv = inner.pictures[0];
  EXPECT_EQ(153600u, yuyv.bytes.size());
  EXPECT_EQ(UCPIXFMT_YUYV, yuyv.param.PixFmt);
  EXPECT_EQ(320, yuyv.param.Width);
  EXPECT_EQ(240, yuyv.param.Height);
  EXPECT_FLOAT_EQ(1.25f, yuyv.param.DisplayRatio);
  size_t lumaDiffers = 0;
  for (size_t i = 0; i < 320 * 240; ++i) lumaDiffers += yuyv.bytes[i * 2] != i420[i];
  EXPECT_EQ(0u, lumaDiffers) << "the luma passes unchanged";
  EXPECT_EQ((std::vector<uint32_t>{9}), inner.Counters());

  inner.answer = 10001;
  EXPECT_EQ(10001, decorator.OnVideoData(p, i420.data(), static_cast<int>(i420.size()))) << "the renderer's answer";
  EXPECT_EQ(10001, decorator.OnVideoData(p, i420.data(), 100)) << "a picture too short to convert";
  decorator.SetHardDecoder(1);
  EXPECT_EQ(0, decorator.OnVideoData(p, i420.data(), 77)) << "whatever the renderer answers";
  EXPECT_EQ(i420.data(), inner.pointers.back());
  EXPECT_EQ(77u, inner.pictures.back().bytes.size());
  EXPECT_EQ(UCPIXFMT_I420, inner.pictures.back().param.PixFmt);
  CDecoratorRender empty(nullptr);
  EXPECT_EQ(0, empty.OnVideoData(p, i420.data(), 5));
}

// A renderer that holds the first picture until the test lets it go.
class BlockingRenderer : public RecordingRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override {
    std::unique_lock<std::mutex> guard(m_gate);
    if (!m_bEntered) {
      m_bEntered = true;
      m_changed.notify_all();
      m_changed.wait(guard, [this] { return m_bReleased; });
    }
    guard.unlock();
    return RecordingRenderer::OnVideoData(param, data, size);
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> guard(m_gate);
    m_changed.wait(guard, [this] { return m_bEntered; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(m_gate);
    m_bReleased = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_gate;
  std::condition_variable m_changed;
  bool m_bEntered = false, m_bReleased = false;
};

TEST(ReceiveThreads, UnbindingWhileADecodeStepRendersKeepsTheChannelUntilTheStepEnds) {
  CThreadManager::Instance();
  std::vector<Packet> stream;
  {
    corvane_test::FakeClock clock;
    corvane_test::SteppedWorkers workers;
    stream = EncodeStream(clock, workers, 160, 120, 6, 15);
  }
  BlockingRenderer renderer;
  CUcVideoChannelMgr mgr;
  ASSERT_EQ(0, mgr.Init());
  mgr.BindRender(5, &renderer, 1);
  for (const Packet& p : stream) {
    CDataPackage* package = Package(p.bytes);
    mgr.VideoData(p.flag, 5, *package);
    package->DestroyPackage();
  }
  renderer.WaitEntered();
  corvane_test::LogCapture log;
  EXPECT_EQ(0, mgr.UnbindRender(5)) << "the wait of an unbinding returns while the step runs";
  EXPECT_EQ(0u, mgr.ChannelCount());
  EXPECT_EQ(0u, log.Count("CUcVideoChannel::~CUcVideoChannel() complete.")) << "the step still holds the channel";
  renderer.Release();
  EXPECT_TRUE(
      corvane_test::spinUntil([&] { return log.Count("CUcVideoChannel::~CUcVideoChannel() complete.") > 0; }));
  EXPECT_EQ(1u, log.Count("CUcVideoChannel::~CUcVideoChannel() complete."));
  EXPECT_EQ(1u, renderer.Count()) << "the picture of the running step still arrives";
}

}  // namespace
