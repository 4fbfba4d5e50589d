// The media-file player against the ffmpeg programs: file information against ffprobe, frames
// against ffmpeg's own scaling, PCM against ffmpeg's own conversion, positions, seeks and stops.
#include "engine/outside/mediaplayer/file_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/outside/mediaplayer/tests/test_media.h"

namespace {

using test_media::Kind;

struct Block {
  bool audio = false;
  unsigned int len = 0;
  unsigned int time = 0;
};

// Records everything the player hands out; the test waits on it for the end flag.
class RecordingSink : public UcFilePlayerSink {
 public:
  void OnFilePlayPostion(long long position, bool atEnd, const std::string& file) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (silenced) ++lateCalls;
    positions.push_back(position);
    if (atEnd) ++ends;
    lastFile = file;
    m_cv.notify_all();
  }
  void OnDataIndation(unsigned char* data, unsigned int len, bool audio, unsigned int time) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (silenced) ++lateCalls;
    blocks.push_back({audio, len, time});
    if (audio) {
      pcm.insert(pcm.end(), data, data + len * 4);
    } else if (keepFrameAt >= 0 && frame.empty() && time >= static_cast<unsigned>(keepFrameAt)) {
      frame.assign(data, data + len);
      frameTime = time;
    }
    m_cv.notify_all();
  }
  bool WaitEnd(int seconds = 60) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return ends > 0; });
  }
  template <class Pred>
  bool WaitUntil(Pred pred, int seconds = 60) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return pred(*this); });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    positions.clear();
    blocks.clear();
    pcm.clear();
    ends = 0;
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<long long> positions;
  std::vector<Block> blocks;
  std::vector<uint8_t> pcm;
  std::vector<uint8_t> frame;
  unsigned int frameTime = 0;
  long long keepFrameAt = -1;
  int ends = 0;
  bool silenced = false;
  int lateCalls = 0;
  std::string lastFile;
};

// Every test plays as fast as the machine decodes unless it says otherwise.
class MediaPlayerAgainstFfmpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM("ffmpeg");
    REQUIRE_PROGRAM("ffprobe");
    SetFilePlayerSpeed(0);
  }
  void TearDown() override { SetFilePlayerSpeed(1); }

  static int32_t* Output(int32_t (&record)[8], int w, int h) {
    int32_t values[8] = {w, h, -1, 0, 0, 3, 0, 0};
    std::memcpy(record, values, sizeof(values));
    return record;
  }

  void SeekOnce(const std::string& path);

  // Plays the file in a new player `loops` times at 160 x 96 to its end, then stops it.
  static void PlayToEnd(const std::string& path, int loops, RecordingSink& sink) {
    IFilePlayer* player = CreatePlayer(&sink);
    ASSERT_TRUE(player->Open(path));
    int32_t record[8];
    player->Start(loops, Output(record, 160, 96));
    ASSERT_TRUE(sink.WaitEnd());
    player->Stop();
    DestoryPlayer(player);
  }

  media_interop::TempDir m_dir;
};

TEST_F(MediaPlayerAgainstFfmpeg, InformationOfEveryKindAgreesWithFfprobe) {
  struct Case {
    Kind kind;
    bool opens, audio, video;
    int width, height, fps, rate, channels, wide;
  };
  const Case cases[] = {
      {Kind::kMp4, true, true, true, 640, 360, 30, 44100, 2, 1},
      {Kind::kWebm, true, true, true, 320, 240, 25, 48000, 1, 0},
      {Kind::kMkvMono48k, true, true, true, 320, 240, 25, 48000, 1, 0},
      {Kind::kVideoOnly, true, false, true, 640, 360, 30, 0, 0, 1},
      {Kind::kMp3, true, true, false, 0, 0, 0, 44100, 2, 0},
      {Kind::kTruncated, true, true, true, 640, 360, 30, 44100, 1, 1},
      {Kind::kNoMedia, false, false, false, 0, 0, 0, 0, 0, 0},
  };
  RecordingSink sink;
  for (const Case& c : cases) {
    std::string path = test_media::Make(m_dir, c.kind, 3);
    ASSERT_FALSE(path.empty()) << static_cast<int>(c.kind);
    IFilePlayer* player = CreatePlayer(&sink);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Open(path), c.opens) << path;
    _UcMultiMediafileInfo info;
    if (c.opens) {
      ASSERT_EQ(player->GetInfo(0, &info), 0);
      EXPECT_EQ(info.bHaveAudio, c.audio) << path;
      EXPECT_EQ(info.bHaveVideo, c.video) << path;
      EXPECT_EQ(info.m_wVideoWidth, c.width) << path;
      EXPECT_EQ(info.m_wVideoHeight, c.height) << path;
      EXPECT_EQ(info.m_iVideoFps, c.fps) << path;
      EXPECT_EQ(info.m_iAudioSampleRate, c.rate) << path;
      EXPECT_EQ(info.m_iAudioChannels, c.channels) << path;
      EXPECT_EQ(info.m_iWide, c.wide) << path;
      EXPECT_EQ(info.m_iAudioCodecType, 0);
      EXPECT_EQ(info.m_strFile, path);
      if (c.kind != Kind::kTruncated) {
        long long probed = test_media::ProbeDurationMs(path);
        EXPECT_NEAR(static_cast<double>(info.m_llTotalTime), static_cast<double>(probed), 34) << path;
      }
    } else {
      EXPECT_EQ(player->GetInfo(0, &info), 10001);
      int32_t record[8];
      EXPECT_EQ(player->Start(3, Output(record, 320, 192)), 10001);
      EXPECT_FALSE(player->IsPlaying());
    }
    EXPECT_EQ(player->Stop(), 0);  // also harmless before any start
    DestoryPlayer(player);
  }
}

// Frames of exactly the size asked, matching ffmpeg's scale; positions that rise; one end flag at
// the total; after a stop no callback, and a new start plays from the beginning.
TEST_F(MediaPlayerAgainstFfmpeg, FramesAndPositionsOfAWholePlay) {
  std::string path = test_media::Make(m_dir, Kind::kMp4, 10);
  ASSERT_FALSE(path.empty());
  const int w = 320, h = 192;
  RecordingSink sink;
  sink.keepFrameAt = 2000;
  IFilePlayer* player = CreatePlayer(&sink);
  ASSERT_TRUE(player->Open(path));
  _UcMultiMediafileInfo info;
  player->GetInfo(0, &info);
  int32_t record[8];
  player->Start(3, Output(record, w, h));
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(sink.WaitEnd());
  player->Stop();

  int frames = 0;
  for (const Block& b : sink.blocks) {
    if (b.audio) continue;
    ++frames;
    EXPECT_EQ(b.len, static_cast<unsigned>(w * h * 4));
  }
  EXPECT_EQ(frames, 300);  // nothing is late when nothing is paced
  ASSERT_FALSE(sink.positions.empty());
  for (size_t i = 1; i < sink.positions.size(); ++i) ASSERT_GT(sink.positions[i], sink.positions[i - 1]);
  EXPECT_EQ(sink.positions.back(), info.m_llTotalTime);
  EXPECT_EQ(sink.ends, 1);
  EXPECT_EQ(sink.lastFile, path);

  // ffmpeg's own picture at the same time, BGRA at the same size.
  ASSERT_EQ(sink.frameTime, 2000u);
  std::string ref = m_dir.File("ref.bgra");
  ASSERT_EQ(media_interop::RunProgram(test_media::Ffmpeg({"-ss", "2", "-i", path, "-vf",
                                                          "scale=" + std::to_string(w) + ":" + std::to_string(h) +
                                                              ",format=bgra",
                                                          "-frames:v", "1", "-f", "rawvideo", ref}))
                .status,
            0);
  media_interop::ProgramResult cat = media_interop::RunProgram({"cat", ref});
  ASSERT_EQ(cat.out.size(), sink.frame.size());
  double se = 0;
  size_t n = 0;
  for (size_t i = 0; i < sink.frame.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha
    double d = static_cast<double>(sink.frame[i]) - static_cast<unsigned char>(cat.out[i]);
    se += d * d;
    ++n;
  }
  double mse = se / static_cast<double>(n);
  double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  EXPECT_GT(psnr, 40.0);

  // Nothing after a stop; the next start begins at the beginning again.
  {
    std::lock_guard<std::mutex> lock(sink.m_mutex);
    sink.silenced = true;
  }
  player->Stop();
  EXPECT_EQ(sink.lateCalls, 0);
  sink.Clear();
  {
    std::lock_guard<std::mutex> lock(sink.m_mutex);
    sink.silenced = false;
  }
  player->Start(3, Output(record, w, h));
  ASSERT_TRUE(sink.WaitUntil([](RecordingSink& s) { return !s.blocks.empty(); }));
  player->Stop();
  {
    std::lock_guard<std::mutex> lock(sink.m_mutex);
    EXPECT_LT(sink.blocks.front().time, 40u);
    sink.silenced = true;
  }
  player->Stop();
  EXPECT_EQ(sink.lateCalls, 0);
  DestoryPlayer(player);
}

// The PCM equals ffmpeg's conversion to s16 at the file's rate and channel count (within one step),
// in blocks of 20 ms that are whole 4-byte units.
TEST_F(MediaPlayerAgainstFfmpeg, PcmMatchesFfmpegsConversion) {
  struct Case {
    Kind kind;
    int rate, channels;
  };
  const Case cases[] = {
      {Kind::kMp4, 44100, 2}, {Kind::kMkvMono48k, 48000, 1}, {Kind::kMp3, 44100, 2}, {Kind::kTruncated, 44100, 1}};
  for (const Case& c : cases) {
    std::string path = test_media::Make(m_dir, c.kind, 3);
    ASSERT_FALSE(path.empty());
    RecordingSink sink;
    PlayToEnd(path, 3, sink);
    if (HasFatalFailure()) return;

    media_interop::ProgramResult ref = media_interop::RunProgram(test_media::Ffmpeg(
        {"-i", path, "-f", "s16le", "-ac", std::to_string(c.channels), "-ar", std::to_string(c.rate), "-"}));
    ASSERT_EQ(ref.status, 0);
    const size_t block = static_cast<size_t>(c.rate / 50 * 2 * c.channels);
    std::vector<Block> audio;
    for (const Block& b : sink.blocks)
      if (b.audio) audio.push_back(b);
    ASSERT_GT(audio.size(), 100u);
    for (size_t i = 0; i + 1 < audio.size(); ++i) {
      ASSERT_EQ(audio[i].len * 4, block) << path;
      ASSERT_LT(audio[i].time, audio[i + 1].time) << path;
    }
    EXPECT_NEAR(static_cast<double>(sink.pcm.size()), static_cast<double>(ref.out.size()), static_cast<double>(block))
        << path;
    size_t samples = std::min(sink.pcm.size(), ref.out.size()) / 2;
    int worst = 0;
    for (size_t i = 0; i < samples; ++i) {
      int16_t ours, theirs;
      std::memcpy(&ours, &sink.pcm[i * 2], 2);
      std::memcpy(&theirs, &ref.out[i * 2], 2);
      worst = std::max(worst, std::abs(ours - theirs));
    }
    EXPECT_LE(worst, 1) << path;
  }
}

// A seek lands within one frame interval of its target, also while paused; a second resume does
// no harm.
TEST_F(MediaPlayerAgainstFfmpeg, SeekLandsOnItsTarget) {
  // The cut file has no index to seek by: it is read again from its start.
  for (Kind kind : {Kind::kMp4, Kind::kTruncated}) {
    SeekOnce(test_media::Make(m_dir, kind, 10));
  }
}

void MediaPlayerAgainstFfmpeg::SeekOnce(const std::string& path) {
  SCOPED_TRACE(path);
  ASSERT_FALSE(path.empty());
  RecordingSink sink;
  IFilePlayer* player = CreatePlayer(&sink);
  ASSERT_TRUE(player->Open(path));
  player->Pause(true);
  int32_t record[8];
  player->Start(3, Output(record, 320, 192));
  player->Pause(true);
  player->Seek(3500);
  sink.Clear();
  player->Pause(false);
  player->Pause(false);
  ASSERT_TRUE(sink.WaitUntil([](RecordingSink& s) {
    bool video = false, audio = false;
    for (const Block& b : s.blocks) (b.audio ? audio : video) = b.time >= 3500;
    return video && audio;
  }));
  player->Stop();
  // Start plays unpaced until the first Pause, so the worker may be anywhere in the file by then:
  // the one block it was handing out as the seek came may still come after it, first.
  auto landed = [](const Block& b) { return b.time >= (b.audio ? 3490u : 3500u) && b.time < 3534u; };
  std::vector<Block> blocks = sink.blocks;
  if (!blocks.empty() && !landed(blocks.front())) blocks.erase(blocks.begin());
  const auto firstVideo = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return !b.audio; });
  const auto firstAudio = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.audio; });
  ASSERT_NE(firstVideo, blocks.end());
  ASSERT_NE(firstAudio, blocks.end());
  EXPECT_TRUE(landed(*firstVideo)) << firstVideo->time;
  EXPECT_TRUE(landed(*firstAudio)) << firstAudio->time;
  for (const Block& b : blocks) EXPECT_GE(b.time, b.audio ? 3490u : 3500u) << "from before the seek";
  DestoryPlayer(player);
}

// The video frames a sink was handed: one every 150 ms of the file at least, from its first
// picture to its last, however late the decoder is against the clock (late frames give way to
// the next only up to that).
void ExpectAPictureEvery150Ms(RecordingSink& sink, unsigned lengthMs) {
  std::vector<unsigned> shown;
  {
    std::lock_guard<std::mutex> lock(sink.m_mutex);
    for (const Block& b : sink.blocks)
      if (!b.audio) shown.push_back(b.time);
  }
  ASSERT_FALSE(shown.empty());
  constexpr unsigned kMost = 150 + 34;  // the rule's 150 ms and one frame of the 30 a second
  EXPECT_LT(shown.front(), kMost);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i] - shown[i - 1], kMost) << shown[i];
  EXPECT_GT(shown.back(), lengthMs - kMost);
}

// A paced clock: 2 s of media at twice real speed take at least about a second, and the frames
// still come (a loaded machine's late ones give way, but never many in a row).
TEST_F(MediaPlayerAgainstFfmpeg, PacedPlayKeepsTheFilesPace) {
  std::string path = test_media::Make(m_dir, Kind::kMp4, 2);
  ASSERT_FALSE(path.empty());
  SetFilePlayerSpeed(2);
  RecordingSink sink;
  IFilePlayer* player = CreatePlayer(&sink);
  ASSERT_TRUE(player->Open(path));
  int32_t record[8];
  auto begin = std::chrono::steady_clock::now();
  player->Start(3, Output(record, 160, 96));
  ASSERT_TRUE(sink.WaitEnd());
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  player->Stop();
  EXPECT_GT(took, 0.9);
  ExpectAPictureEvery150Ms(sink, 2000);
  DestoryPlayer(player);
}

// A clock far ahead of what the decoder keeps up with (a loaded machine, or a fast play): late
// frames give way, but never more than 150 ms of the file's pictures in a row, so the video is
// still shown, at a lower rate, from its first picture on.
TEST_F(MediaPlayerAgainstFfmpeg, ADecoderBehindTheClockStillShowsAPictureEvery150Ms) {
  std::string path = test_media::Make(m_dir, Kind::kMp4, 2);
  ASSERT_FALSE(path.empty());
  SetFilePlayerSpeed(500);  // 2 s of the file in 4 ms
  RecordingSink sink;
  PlayToEnd(path, 1, sink);
  if (HasFatalFailure()) return;
  ExpectAPictureEvery150Ms(sink, 2000);
}

}  // namespace
