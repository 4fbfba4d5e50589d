// The jitter buffer on the fake clock: what passes through, when playing starts, too-early and
// late media, the delay doubling on an empty list, flushes, re-anchoring, the bounds of the
// list, the timestamp it reads, and a recorded arrival trace (bursts, 2 % loss, reordering, a
// 3 s gap) released in order with an adaptive delay and nothing lost.
#include "engine/conference/av_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/tick_count.h"
#include "engine/conference/tests/av_arrival_trace.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

constexpr uint32 kConfBase = 1000000;  // the conference clock at the buffer's creation

class AvBufferTest : public ::testing::Test, public IAVBufferOwner {
 protected:
  struct Got {
    uint32 ts;
    uint8 kind;
    uint32 confTime;
    bool passed;  // handed back from inside Recv
    CUcSvrSessAppData* msg;
  };

  void SetUp() override {
    CThreadManager::Instance();
    m_base = get_tick_count();
    buffer = std::make_unique<CAVBuffer>(this);
  }

  int HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) override {
    EXPECT_EQ(bFromBuffer, 1);
    auto& data = static_cast<CUcSvrSessAppData&>(pdu);
    uint8 kind = static_cast<uint8>(data.GetDataFlag() & 0xFF);
    uint32 ts = 0;
    if (data.GetData()) CAVBuffer::ReadTimeStamp(*data.GetData(), kind, ts);
    // A release from the list is its oldest entry.
    if (!m_inRecv && buffer && buffer->GetSize() && ts > buffer->GetList().front().m_dwTimeStamp) ++orderFaults;
    got.push_back({ts, kind, GetConfTime(), m_inRecv, &data});
    if (deleteOnRelease && !m_inRecv) buffer.reset();
    return 7;
  }
  uint32 GetConfTime() override { return kConfBase + (get_tick_count() - m_base); }
  uint8 IsASChannel(uint32 id) override { return asChannels.count(id) ? 1 : 0; }

  int Feed(uint8 kind, uint32 ts, uint32 dst = 0x500) {
    CSmartPointer<CUcSvrSessAppData> msg = AvMessage(kind, ts, dst);
    return Feed(*msg);
  }
  int Feed(CUcSvrSessAppData& msg) {
    m_inRecv = true;
    int rv = buffer->Recv(msg);
    m_inRecv = false;
    return rv;
  }
  // Moves the clock in steps the 50 ms tick can follow.
  void Run(uint32 ms) {
    for (uint32 done = 0; done < ms; done += 10) {
      clock.AdvanceMs(10);
      HeartBeat();
    }
  }
  void SkipPassThrough() { Run(CAVBuffer::kPassThroughMs); }
  // Entries 100 ms apart until the buffer plays.
  void FillToPlaying(uint32 firstTs, uint32 stepMs = 100) {
    for (uint32 i = 0; !buffer->IsPlaying() && i < 200; ++i) ASSERT_EQ(Feed(2, firstTs + i * stepMs), 0);
    ASSERT_TRUE(buffer->IsPlaying());
  }

  FakeClock clock;
  uint32 m_base = 0;
  bool m_inRecv = false;
  std::unique_ptr<CAVBuffer> buffer;
  std::vector<Got> got;
  std::set<uint32> asChannels;
  int orderFaults = 0;
  bool deleteOnRelease = false;
};

CSmartPointer<CUcSvrSessAppData> RawMessage(uint8 kind, const std::string& bytes, uint32 dst = 0x500) {
  CDataPackage payload(static_cast<unsigned>(bytes.size() ? bytes.size() : 1));
  payload.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return new CUcSvrSessAppData(0x400115, dst, static_cast<uint16>(kind), payload);
}

TEST_F(AvBufferTest, PassesThroughForTenSecondsAndWhatItDoesNotBuffer) {
  for (uint8 kind : {2, 3, 4, 5}) EXPECT_EQ(Feed(kind, kConfBase), 7) << int(kind);
  Run(CAVBuffer::kPassThroughMs - 10);
  EXPECT_EQ(Feed(2, kConfBase), 7);
  EXPECT_EQ(buffer->GetSize(), 0u);
  Run(10);

  asChannels.insert(0x777);
  struct Case {
    const char* what;
    CSmartPointer<CUcSvrSessAppData> msg;
  } cases[] = {
      {"kind 1", AvMessage(1, kConfBase)},
      {"kind 6", AvMessage(6, kConfBase)},
      {"desktop-sharing channel", AvMessage(2, kConfBase, 0x777)},
      {"no data", RawMessage(2, "")},
      {"shorter than an RTP header", RawMessage(2, std::string(11, '\x80'))},
      {"version 3 audio without its stamp", RawMessage(2, std::string("\xC0\x60\0\0\0\0\0\0\0\0\0\0\1\2", 14))},
  };
  for (Case& c : cases) {
    size_t before = got.size();
    EXPECT_EQ(Feed(*c.msg), 7) << c.what;
    ASSERT_EQ(got.size(), before + 1) << c.what;
    EXPECT_TRUE(got.back().passed) << c.what;
  }
  EXPECT_EQ(Feed(2, kConfBase), 0);
  EXPECT_EQ(buffer->GetSize(), 1u);
}

// The Speex path's packets are RTP version 2 whose timestamp counts 16 kHz samples from the
// sender's own origin, 1920 a packet of 120 ms: no conference time to order them by. Beside video
// on the conference clock each passes on at once, whether its origin lies below or above that
// clock; none waits in the list or is dropped.
TEST_F(AvBufferTest, SpeexAudioPassesOnAtOnceBesideBufferedVideo) {
  SkipPassThrough();
  for (const uint32 origin : {0x9000u, 3 * kConfBase}) {
    SCOPED_TRACE(origin);
    auto speex = [origin](uint32 i) {
      std::string bytes(16 + 3 * 20, '\0');
      bytes[0] = static_cast<char>(0x80);
      bytes[1] = 97;
      const uint32 ts = origin + 1920 * i;
      for (int b = 0; b < 4; ++b) bytes[4 + b] = static_cast<char>(ts >> (24 - 8 * b));
      return RawMessage(2, bytes);
    };
    uint32 audio = 0;
    for (uint32 ms = 0; ms < 5000; ms += 20) {
      if (ms % 100 == 0) Feed(5, GetConfTime());
      if (ms % 120 == 0) {
        const size_t before = got.size();
        EXPECT_EQ(Feed(*speex(audio++)), 7) << "packet " << audio;
        ASSERT_EQ(got.size(), before + 1) << "packet " << audio;
        EXPECT_TRUE(got.back().passed);
      }
      Run(20);
    }
    EXPECT_EQ(buffer->GetDropped(), 0u);
    EXPECT_TRUE(buffer->IsPlaying());  // the video plays on in the list
    for (const CAVBuffer::CSaveData& e : buffer->GetList()) EXPECT_NE(e.m_byKind, 2);
  }
}

TEST_F(AvBufferTest, PlaysFromTheEleventhEntryOnceTheListSpansTheDelay) {
  SkipPassThrough();
  for (uint32 i = 0; i < 11; ++i) Feed(2, 5000 + i * 10);  // eleven within 100 ms
  EXPECT_FALSE(buffer->IsPlaying());
  buffer->NoData();
  const uint32 now = GetConfTime();  // stamps of media just sent
  for (uint32 i = 0; i < 10; ++i) Feed(2, now + i * 100);
  EXPECT_FALSE(buffer->IsPlaying()) << "ten entries spanning 900 ms";
  Feed(2, now + 1000);
  EXPECT_TRUE(buffer->IsPlaying());
  // Playing releases at the pace of the timestamps: the first at once, then one per 100 ms.
  size_t before = got.size();
  Run(50);
  EXPECT_EQ(got.size(), before + 1);
  Run(500);
  EXPECT_EQ(got.size(), before + 6);
  EXPECT_EQ(orderFaults, 0);
}

TEST_F(AvBufferTest, TooEarlyMediaPassesAndElevenVideoMessagesRaiseTheDelay) {
  SkipPassThrough();
  for (uint32 i = 0; i < 5; ++i) Feed(3, kConfBase + 10000 + i * 100);  // 10000 .. 10400
  EXPECT_EQ(Feed(3, kConfBase + 9600), 0) << "400 ms older than the oldest: buffered in front";
  EXPECT_EQ(buffer->GetList().front().m_dwTimeStamp, kConfBase + 9600);
  EXPECT_EQ(Feed(2, kConfBase + 9000), 7) << "600 ms older: passed at once";
  EXPECT_TRUE(got.back().passed);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Feed(3, kConfBase + 8000), 7);
  EXPECT_EQ(buffer->GetDelay(), 500u) << "ten early video messages";
  EXPECT_EQ(Feed(3, kConfBase + 8000), 7);
  EXPECT_EQ(buffer->GetDelay(), 2400u) << "the newest entry less the eleventh early message";
  EXPECT_FALSE(buffer->IsPlaying());

  // Video more than 10 s behind the conference clock raises the delay to its most.
  buffer->NoData();
  EXPECT_EQ(Feed(4, GetConfTime() - 10001), 0);
  EXPECT_EQ(buffer->GetDelay(), 3000u);
}

TEST_F(AvBufferTest, AnEmptyListWhilePlayingDoublesTheDelayUpToItsMost) {
  SkipPassThrough();
  for (uint32 expected : {1000u, 2000u, 3000u, 3000u}) {
    FillToPlaying(GetConfTime(), 300);
    Run(6000);  // drained at the pace of the stamps, then more than 500 ms empty
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetDelay(), expected);
  }
}

TEST_F(AvBufferTest, ADecoderConfigurationFlushesAndFollowsTheFlushedEntries) {
  SkipPassThrough();
  for (uint32 i = 0; i < 5; ++i) Feed(2, 5000 + i * 20);
  EXPECT_EQ(Feed(8, 4000), 7);
  ASSERT_EQ(got.size(), 6u);
  for (uint32 i = 0; i < 5; ++i) EXPECT_EQ(got[i].ts, 5000 + i * 20);
  EXPECT_EQ(got[5].kind, 8);
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetDelay(), 500u);
}

TEST_F(AvBufferTest, AFlushDeliversTheFirstHundredAudioAndVideoEntriesAndEveryOther) {
  SkipPassThrough();
  for (uint32 i = 0; i < 150; ++i) Feed(i % 2 ? 3 : 2, 5000 + i * 2);
  for (uint32 i = 0; i < 3; ++i) Feed(4, 5290 + i);
  buffer->NoData();
  ASSERT_EQ(got.size(), 103u);
  for (uint32 i = 0; i < 100; ++i) EXPECT_EQ(got[i].ts, 5000 + i * 2);
  for (uint32 i = 0; i < 3; ++i) EXPECT_EQ(got[100 + i].kind, 4);
  EXPECT_EQ(buffer->GetFlushDropped(), 50u);
  EXPECT_FALSE(buffer->IsPlaying());
}

TEST_F(AvBufferTest, ATimestampBelowTheAnchorReAnchorsAndIsReleasedAtOnce) {
  SkipPassThrough();
  const uint32 now = GetConfTime();
  FillToPlaying(now);  // now .. now + 1000
  Run(50);
  ASSERT_EQ(got.size(), 1u);  // the first anchors the pacing
  Run(300);
  size_t before = got.size();
  EXPECT_EQ(Feed(2, now - 50), 0);  // within the delay of the oldest (now + 400): in front, below the anchor
  Run(10);
  for (int i = 0; i < 4 && got.size() == before; ++i) Run(10);
  ASSERT_GT(got.size(), before);
  EXPECT_EQ(got[before].ts, now - 50);
  EXPECT_EQ(orderFaults, 0);
}

// AAC frames 46.4 ms apart, each arriving at its time, for a minute: every one is released at
// most a tick ahead of the pace of the first and never after it, across the 10 s re-anchors. A
// frame released behind its time reaches a playout that holds less than a tick of sound.
TEST_F(AvBufferTest, EveryEntryIsReleasedBeforeItsTimeAndThePacingHoldsAcrossReAnchors) {
  SkipPassThrough();
  const uint32 start = GetConfTime();
  uint32 fed = 0;
  for (uint32 t = 0; t < 60000; t += 10) {
    while (fed * 464 / 10 <= t) ASSERT_EQ(Feed(2, start + fed++ * 464 / 10), 0);
    clock.AdvanceMs(10);
    HeartBeat();
  }
  const Got* first = nullptr;
  int earliest = 0, latest = -1000;
  size_t released = 0;
  for (const Got& g : got) {
    if (g.passed) continue;
    if (!first) first = &g;
    const int off = static_cast<int>(g.confTime - first->confTime) - static_cast<int>(g.ts - first->ts);
    earliest = std::min(earliest, off);
    latest = std::max(latest, off);
    ++released;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_GT(released, 1200u);
  EXPECT_LE(latest, 0) << "ms after its time";
  EXPECT_GT(earliest, -static_cast<int>(CAVBuffer::kTickMs)) << "ms before its time";
  EXPECT_EQ(orderFaults, 0);
}

TEST_F(AvBufferTest, AStreamThatStopsWhileFillingIsReleasedThreeSecondsAfterItsLastMessage) {
  SkipPassThrough();
  for (uint32 i = 0; i < 5; ++i) Feed(2, 7000 + i * 20);
  Run(2950);
  EXPECT_TRUE(got.empty());
  Run(60);
  EXPECT_EQ(got.size(), 5u);
}

TEST_F(AvBufferTest, TheListIsBoundedByCountAndBySpanDroppingTheOldest) {
  SkipPassThrough();
  std::vector<CSmartPointer<CUcSvrSessAppData>> msgs;
  for (size_t i = 0; i < CAVBuffer::kMaxEntries + 100; ++i) {
    msgs.push_back(AvMessage(2, 9000));  // one stamp: never spans the delay, never plays
    Feed(*msgs.back());
  }
  EXPECT_FALSE(buffer->IsPlaying());
  EXPECT_EQ(buffer->GetSize(), CAVBuffer::kMaxEntries);
  EXPECT_EQ(buffer->GetDropped(), 100u);
  EXPECT_EQ(buffer->GetList().front().m_pData.Get(), msgs[100].Get());

  buffer->NoData();
  got.clear();
  for (uint32 i = 0; i < 5; ++i) Feed(2, 100000 + i * 1000);
  Feed(2, 100000 + 4000 + CAVBuffer::kMaxSpanMs);
  EXPECT_EQ(buffer->GetList().front().m_dwTimeStamp, 104000u);
  EXPECT_EQ(buffer->GetSize(), 2u);
  EXPECT_EQ(buffer->GetDropped(), 104u);
}

TEST_F(AvBufferTest, TheOwnerMayDeleteTheBufferFromARelease) {
  SkipPassThrough();
  FillToPlaying(GetConfTime());
  deleteOnRelease = true;
  Run(100);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(got.size(), 1u);
}

TEST(AvBufferTimeStamp, ReadsTheRtpStampOrTheSendersStampOfVersionThreeAudio) {
  auto bytes = [](std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
  };
  const std::string head2 = bytes({0x80, 96, 0, 1, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 9});
  const std::string stamp = bytes({0x78, 0x56, 0x34, 0x12});
  auto v3 = [&](int first) {
    std::string s = head2;
    s[0] = static_cast<char>(first);
    return s;
  };
  struct Case {
    const char* what;
    std::string packet;
    uint8 kind;
    bool ok;
    uint32 ts;
  } cases[] = {
      {"version 2 audio", head2 + stamp, 2, true, 0x11223344},
      {"version 3 video", v3(0xC0) + stamp, 3, true, 0x11223344},
      {"version 3 audio", v3(0xC0) + stamp, 2, true, 0x12345678},
      {"after two CSRCs", v3(0xC2) + std::string(8, '\0') + stamp, 2, true, 0x12345678},
      {"after the own 4-octet block", v3(0xD0) + bytes({0, 1, 0, 0}) + stamp, 2, true, 0x12345678},
      {"after an RFC 3550 extension", v3(0xD0) + bytes({0, 0, 0, 2}) + std::string(8, '\0') + stamp, 2, true,
       0x12345678},
      {"extension past the end", v3(0xD0) + bytes({0, 0, 0, 9}) + stamp, 2, false, 0},
      {"stamp cut short", v3(0xC0) + bytes({1, 2, 3}), 2, false, 0},
      {"header cut short", head2.substr(0, 11), 2, false, 0},
  };
  for (const Case& c : cases) {
    CDataPackage pkg(static_cast<unsigned>(c.packet.size()));
    pkg.Write(c.packet.data(), static_cast<unsigned>(c.packet.size()));
    uint32 ts = 0;
    EXPECT_EQ(CAVBuffer::ReadTimeStamp(pkg, c.kind, ts), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(ts, c.ts) << c.what;
    }
  }
}

size_t Inversions(const std::vector<uint32>& stamps) {
  size_t n = 0;
  for (size_t i = 1; i < stamps.size(); ++i) n += stamps[i] < stamps[i - 1];
  return n;
}

TEST_F(AvBufferTest, ARecordedTraceIsReleasedInOrderWithAnAdaptiveDelayAndNothingLost) {
  const AvTrace trace = MakeAvTrace();
  const uint32 end = trace.arrivals.back().arrivalMs + 6000;
  size_t next = 0;
  uint32 minDelay = 0xFFFFFFFF;
  uint32 maxDelay = 0;
  uint32 delayBeforeGap = 0;
  uint32 delayAfterGap = 0;
  std::vector<uint32> arrivedAudio;
  for (uint32 t = 0; t <= end; t += 10) {
    while (next < trace.arrivals.size() && trace.arrivals[next].arrivalMs <= t) {
      const AvArrival& a = trace.arrivals[next++];
      size_t before = got.size();
      Feed(a.kind, kConfBase + a.sendMs);
      if (a.arrivalMs < CAVBuffer::kPassThroughMs) {
        ASSERT_EQ(got.size(), before + 1) << "passed through at " << a.arrivalMs;
      }
      if (a.kind == 2 && a.arrivalMs > 12000) arrivedAudio.push_back(kConfBase + a.sendMs);
    }
    if (t >= CAVBuffer::kPassThroughMs) {
      minDelay = std::min(minDelay, buffer->GetDelay());
      maxDelay = std::max(maxDelay, buffer->GetDelay());
    }
    if (t == trace.gapStartMs) delayBeforeGap = buffer->GetDelay();
    if (t == trace.gapEndMs + 2000) delayAfterGap = buffer->GetDelay();
    clock.AdvanceMs(10);
    HeartBeat();
  }

  // Nothing lost: every arrival handed back once, nothing dropped by the bounds.
  EXPECT_EQ(got.size(), trace.arrivals.size());
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetDropped(), 0u);
  // Release order: always the oldest held entry, and far fewer inversions than arrived.
  EXPECT_EQ(orderFaults, 0);
  std::vector<uint32> releasedAudio;
  uint32 maxLatency = 0;
  for (const Got& g : got) {
    if (g.passed || g.kind != 2 || g.confTime < kConfBase + 12000) continue;
    releasedAudio.push_back(g.ts);
    maxLatency = std::max(maxLatency, g.confTime - g.ts);
  }
  size_t arrivedInversions = Inversions(arrivedAudio);
  EXPECT_GT(arrivedInversions, 20u);
  EXPECT_LE(Inversions(releasedAudio) * 10, arrivedInversions);
  // The delay adapts within its range and grows after the gap; media waits at most about it.
  EXPECT_GE(minDelay, CAVBuffer::kMinDelayMs);
  EXPECT_LE(maxDelay, CAVBuffer::kMaxDelayMs);
  EXPECT_GT(delayAfterGap, delayBeforeGap);
  EXPECT_LE(maxLatency, CAVBuffer::kMaxDelayMs + 600);
}

}  // namespace
}  // namespace corvane_test
