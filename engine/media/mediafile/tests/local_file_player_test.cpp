// The local file player over a scripted media-file library on the fake clock, with its encode
// thread stepped: the calls it makes, the output size, the video units (configuration first, 66 ms
// pacing, forced key frames, the send list against a refusing sink) and the audio units.
#include "engine/media/mediafile/local_file_player.h"

#include <gtest/gtest.h>

#include "engine/media/mediafile/tests/media_test_util.h"
#include "tests/support/log_capture.h"

namespace {

using namespace mediafile_test;

class LocalFilePlayerTest : public MainThreadTest {
 protected:
  void SetUp() override {
    lib.script.info.bHaveVideo = true;
    lib.script.info.bHaveAudio = true;
    lib.script.info.m_wVideoWidth = 640;
    lib.script.info.m_wVideoHeight = 360;
    lib.script.info.m_iVideoFps = 30;
    lib.script.info.m_llTotalTime = 60000;
    lib.script.info.m_iWide = 1;
    lib.script.info.m_iAudioSampleRate = 44100;
    lib.script.info.m_iAudioChannels = 2;
  }
  void TearDown() override {
    if (player) DestoryLocalPlayer(player);
  }
  void Open(int cx, int codecType = 106) {
    player = static_cast<CUcLocalFilePlayer*>(CreateLocalPlayer(&sink));
    ASSERT_EQ(player->Init("/media/clip.mp4", nullptr), 0);
    UcVideoCodecParam video;
    video.cx = cx;
    video.cy = cx * 3 / 4;
    video.m_iFps = 30;
    player->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &video);
    _UCAudioCodecInfo audio;
    audio.sampleRate = 44100;
    audio.codecType = codecType;
    audio.channels = 2;
    audio.bitrate = 48000;
    player->SetOpt(MULTIFILE_OPT_AUDIOCODEC, &audio);
  }
  // The library's thread at 30 frames a second for ms, the encode thread and timers every 5 ms.
  void Play(int ms) {
    const int w = player->VideoCodecParam().cx, h = player->VideoCodecParam().cy;
    for (int t = 0; t < ms; t += 5) {
      if ((elapsed + t) % 35 == 0) {
        // A few pictures in turn: making one per frame would cost more than encoding it.
        if (pictures.empty() || pictures[0].size() != static_cast<size_t>(w) * h * 4) {
          pictures.clear();
          for (int n = 0; n < 6; ++n) pictures.push_back(Picture(w, h, n * 3));
        }
        Bytes& frame = pictures[static_cast<size_t>(frames++) % pictures.size()];
        player->OnDataIndation(frame.data(), static_cast<unsigned>(frame.size()), false, 0);
      }
      Step();
    }
    elapsed += ms;
  }

  ScriptedLibrary lib;
  UnitSink sink;
  CUcLocalFilePlayer* player = nullptr;
  int frames = 0;
  int elapsed = 0;
  std::vector<Bytes> pictures;
};

TEST_F(LocalFilePlayerTest, LifeCycleAndTheLibraryCallsItMakes) {
  player = static_cast<CUcLocalFilePlayer*>(CreateLocalPlayer(&sink));
  EXPECT_EQ(player->State(), 3);
  EXPECT_FALSE(player->IsRunning());
  player->StopPlayer();
  EXPECT_TRUE(lib.script.calls.empty());  // nothing to stop yet

  // A file that does not open: 10001, the object stays, and the start finds it cannot play.
  lib.script.opens = false;
  lib.script.plays = false;
  EXPECT_EQ(player->Init("/media/none.mp4", nullptr), 10001);
  EXPECT_EQ(player->StartPlayer(), 10001);
  EXPECT_EQ(player->State(), 0);
  // The next start opens the file again first.
  lib.script.opens = true;
  lib.script.plays = true;
  lib.script.calls.clear();
  EXPECT_EQ(player->StartPlayer(), 0);
  ASSERT_GE(lib.script.calls.size(), 3u);
  EXPECT_EQ(lib.script.calls[0], "Stop");
  EXPECT_EQ(lib.script.calls[1], "Destroy");
  EXPECT_EQ(lib.script.calls[2], "Open /media/none.mp4");
  EXPECT_TRUE(player->IsRunning());

  lib.script.calls.clear();
  player->PausePlayer(1);
  EXPECT_EQ(player->State(), 2);
  EXPECT_FALSE(player->IsRunning());
  player->PausePlayer(0);
  EXPECT_EQ(player->State(), 1);
  player->SeekFile(4200);
  EXPECT_EQ(lib.script.calls, (std::vector<std::string>{"Pause true", "Pause false", "Pause false", "Seek"}));
  EXPECT_EQ(lib.script.seeks.back(), 4200);

  _UCMultiMediaInfo media;
  EXPECT_EQ(player->GetOpt(MULTIFILE_OPT_MEDIAINFO, &media), 0);
  EXPECT_TRUE(media.bHaveVideo);
  EXPECT_EQ(media.m_size.width, 640);
  EXPECT_EQ(media.m_llTotalTime, 60000);
  corvane_test::LogCapture log;
  EXPECT_EQ(player->GetOpt(MULTIFILE_OPT_FILEINFO, &media), 0);
  EXPECT_EQ(player->SetOpt(MULTIFILE_OPT_USERID, &media), 0);
  EXPECT_EQ(log.Count("CUcLocalFilePlayer::SetOpt opt_type is invalid."), 2u);
  UcVideoCodecParam video;
  video.m_iFps = 0;
  player->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &video);
  EXPECT_EQ(player->VideoCodecParam().m_iFps, 20);

  lib.script.calls.clear();
  player->StopPlayer();
  EXPECT_EQ(player->State(), 3);
  EXPECT_EQ(lib.script.calls, (std::vector<std::string>{"Stop"}));
  // A pause sets the state also without a library object.
  CUcLocalFilePlayer* bare = static_cast<CUcLocalFilePlayer*>(CreateLocalPlayer(&sink));
  bare->PausePlayer(0);
  EXPECT_EQ(bare->State(), 1);
  DestoryLocalPlayer(bare);
  EXPECT_EQ(DestoryLocalPlayer(nullptr), 0);
}

// The frames asked of the library: 16:9 heights for wide files, written back for the encoder.
TEST_F(LocalFilePlayerTest, WideFilesGetSixteenByNineHeights) {
  const int cases[][2] = {{320, 192}, {640, 368}, {1280, 720}};
  for (const auto& c : cases) {
    Open(c[0]);
    ASSERT_EQ(player->StartPlayer(), 0);
    EXPECT_EQ(lib.script.output[0], c[0]);
    EXPECT_EQ(lib.script.output[1], c[1]);
    const int32_t rest[6] = {-1, 0, 0, 3, 0, 0};
    EXPECT_EQ(0, std::memcmp(&lib.script.output[2], rest, sizeof(rest)));
    EXPECT_EQ(player->VideoCodecParam().cy, c[1]);
    DestoryLocalPlayer(player);
    player = nullptr;
  }
}

// Configuration record first (stamp 0), then a key frame; about 15 frames a second from a faster
// source; key frames forced every 7 s up to 640 wide and every 14 s beyond (the fake clock runs the
// steps, so a loaded machine changes nothing).
TEST_F(LocalFilePlayerTest, VideoUnitsArePacedAndKeyFramesForced) {
  struct Case {
    int cx;
    int keys;
  };
  const Case cases[] = {{640, 3}, {648, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    sink.units.clear();
    elapsed = frames = 0;
    Open(c.cx);
    ASSERT_EQ(player->StartPlayer(), 0);
    Play(14500);
    player->StopPlayer();
    std::vector<Unit> video = sink.Of({4, 5, 8});
    ASSERT_GE(video.size(), 3u);
    EXPECT_EQ(video[0].type, 8);
    EXPECT_EQ(video[0].stamp, 0u);
    EXPECT_EQ(video[1].type, 4);
    size_t pictures = sink.Of({4, 5}).size();
    EXPECT_NEAR(static_cast<double>(pictures), 14.5 * 1000 / 66, 8);
    EXPECT_EQ(sink.Of({4}).size(), static_cast<size_t>(c.keys));
    EXPECT_EQ(sink.Of({8}).size(), 1u);
    for (size_t i = 2; i < video.size(); ++i) EXPECT_LE(video[i - 1].stamp, video[i].stamp);
    DestoryLocalPlayer(player);
    player = nullptr;
  }
}

// A sink that keeps refusing: the same front unit is offered again, and after 5 s the list is cut
// back; ordinary frames are dropped until the next key frame, which then goes first.
TEST_F(LocalFilePlayerTest, ARefusingSinkCutsTheListBackToAKeyFrame) {
  Open(640);
  ASSERT_EQ(player->StartPlayer(), 0);
  Play(1000);
  ASSERT_EQ(sink.Of({8}).size(), 1u);
  sink.refuse = true;
  Play(4000);
  EXPECT_GT(player->SendListSize(), 20u);
  Play(1200);  // the oldest refused unit is now more than 5 s old
  EXPECT_EQ(player->SendListSize(), 0u);
  Play(1000);  // the forced key frame at 7 s
  EXPECT_GE(player->SendListSize(), 1u);
  sink.units.clear();
  sink.refuse = false;
  Play(100);
  std::vector<Unit> video = sink.Of({4, 5, 8});
  ASSERT_FALSE(video.empty());
  EXPECT_EQ(video[0].type, 4);
  // A new start sends the configuration record again, from a new codec.
  player->StopPlayer();
  EXPECT_EQ(player->SendListSize(), 0u);
  sink.units.clear();
  ASSERT_EQ(player->StartPlayer(), 0);
  Play(300);
  video = sink.Of({4, 5, 8});
  ASSERT_GE(video.size(), 2u);
  EXPECT_EQ(video[0].type, 8);
  EXPECT_EQ(video[1].type, 4);
}

// The encoder takes the newest picture at its pace: from a source twice as fast, each unit leaves
// within one source frame and the 30 ms send step of its picture, and after the encode thread
// stalls for 700 ms (the source going on) the next unit is of the picture the source gave last.
TEST_F(LocalFilePlayerTest, UnitsCarryTheNewestPictureAlsoAfterAStall) {
  Open(640);
  ASSERT_EQ(player->StartPlayer(), 0);
  Play(2000);
  const auto lateness = [](const std::vector<Unit>& units) {
    unsigned int worst = 0;
    for (const Unit& u : units) worst = std::max(worst, u.sentAt - u.stamp);
    return worst;
  };
  std::vector<Unit> steady = sink.Of({4, 5});
  ASSERT_GE(steady.size(), 20u);
  EXPECT_LE(lateness(steady), 35u + 30u + 5u);

  // The stall: pictures keep coming, nothing is encoded or sent.
  sink.units.clear();
  const unsigned int stalled = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  unsigned int last = 0;
  for (int t = 0; t < 700; t += 5) {
    if ((elapsed + t) % 35 == 0) {
      Bytes& frame = pictures[static_cast<size_t>(frames++) % pictures.size()];
      last = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
      player->OnDataIndation(frame.data(), static_cast<unsigned>(frame.size()), false, 0);
    }
    clock.AdvanceMs(5);
  }
  elapsed += 700;
  EXPECT_TRUE(sink.Of({4, 5}).empty());
  Play(1000);
  // What was encoded before the stall still goes first (later pictures refer to it).
  std::vector<Unit> after;
  for (const Unit& u : sink.Of({4, 5}))
    if (u.stamp >= stalled) after.push_back(u);
  ASSERT_GE(after.size(), 10u);
  EXPECT_GE(after[0].stamp, last);
  EXPECT_LE(lateness(after), 35u + 30u + 5u);
}

// A resume starts the library from the top and then seeks to the pause point: a picture the
// library decoded at the top, queued before the seek or still on its way after it, is not sent
// once play goes on, even when the encoder runs before the new place's first picture.
TEST_F(LocalFilePlayerTest, PicturesFromBeforeASeekAreNotSent) {
  Open(640);
  ASSERT_EQ(player->StartPlayer(), 0);
  player->PausePlayer(1);
  const int w = player->VideoCodecParam().cx, h = player->VideoCodecParam().cy;
  const Bytes top = Picture(w, h, 0);
  const auto give = [&](const Bytes& picture, unsigned int at) {
    player->OnDataIndation(const_cast<unsigned char*>(picture.data()), static_cast<unsigned>(picture.size()), false,
                           at);
  };
  give(top, 0);
  clock.AdvanceMs(20);
  player->SeekFile(36460);
  give(top, 33);
  clock.AdvanceMs(20);
  const unsigned int resumed = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  player->PausePlayer(0);
  for (int t = 0; t < 200; t += 5) Step();  // the library still seeking
  EXPECT_TRUE(sink.Of({4, 5}).empty());
  const Bytes there = Picture(w, h, 9);
  for (unsigned int n = 0; n < 30; ++n) {
    give(there, 36460 + n * 33);
    for (int t = 0; t < 35; t += 5) Step();
  }
  const std::vector<Unit> units = sink.Of({4, 5});
  ASSERT_GE(units.size(), 10u);
  for (const Unit& u : units) EXPECT_GE(u.stamp, resumed) << "a unit from before the seek";
}

// The top's picture may already be encoded and held, its sink taking nothing until the server's
// answer makes the channel: after the seek no unit of it goes out, and the place's pictures start
// with the configuration and a key frame (a later picture alone would refer to the dropped one).
// A slider drag's seek, with the configuration long sent, forces a key frame without it.
TEST_F(LocalFilePlayerTest, UnitsEncodedBeforeASeekAreDroppedAndTheNewPlaceStartsWithAKeyFrame) {
  Open(640);
  ASSERT_EQ(player->StartPlayer(), 0);
  const int w = player->VideoCodecParam().cx, h = player->VideoCodecParam().cy;
  const auto give = [&](const Bytes& picture, unsigned int at) {
    player->OnDataIndation(const_cast<unsigned char*>(picture.data()), static_cast<unsigned>(picture.size()), false,
                           at);
  };
  const auto playFrom = [&](unsigned int place, int seed) {
    const Bytes there = Picture(w, h, seed);
    for (unsigned int n = 0; n < 30; ++n) {
      give(there, place + n * 33);
      for (int t = 0; t < 35; t += 5) Step();
    }
  };
  sink.refuse = true;
  give(Picture(w, h, 0), 0);
  for (int t = 0; t < 100; t += 5) Step();
  ASSERT_GE(player->SendListSize(), 2u) << "the top's configuration and key frame, held";
  player->PausePlayer(1);
  player->SeekFile(23360);
  EXPECT_EQ(player->SendListSize(), 0u);
  sink.refuse = false;
  const unsigned int resumed = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  player->PausePlayer(0);
  playFrom(23360, 9);
  std::vector<Unit> video = sink.Of({4, 5, 8});
  ASSERT_GE(video.size(), 10u);
  EXPECT_EQ(video[0].type, 8);
  EXPECT_EQ(video[1].type, 4);
  for (const Unit& u : sink.Of({4, 5})) EXPECT_GE(u.stamp, resumed) << "a unit from before the seek";

  sink.units.clear();
  player->SeekFile(45000);
  playFrom(45000, 5);
  video = sink.Of({4, 5, 8});
  ASSERT_GE(video.size(), 10u);
  EXPECT_EQ(video[0].type, 4);
  EXPECT_TRUE(sink.Of({8}).empty());
}

// A codec whose Init fails is not kept: each later frame tries a new one.
TEST_F(LocalFilePlayerTest, AFailedCodecIsReleased) {
  Open(640);
  UcVideoCodecParam broken;  // wider than any encoder takes
  broken.cx = 9000;
  broken.cy = 100;
  player->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &broken);
  lib.script.info.m_iWide = 0;
  player->Init("/media/clip.mp4", nullptr);
  corvane_test::LogCapture log;
  ASSERT_EQ(player->StartPlayer(), 0);
  for (int i = 0; i < 3; ++i) {
    Bytes frame = Picture(64, 48, i);
    player->OnDataIndation(frame.data(), static_cast<unsigned>(frame.size()), false, 0);
    for (int t = 0; t < 70; t += 5) Step();
  }
  EXPECT_EQ(log.Count("CUcLocalFilePlayer::EncodeBlock_t, new codec"), 3u);
  EXPECT_EQ(log.Count("CUcLocalFilePlayer::EncodeBlock_t, Error to init width 9000 height 100"), 3u);
  EXPECT_TRUE(sink.Of({4, 5, 8}).empty());
}

// Audio: AAC units for 106 (stamped from their block, 110 ms per further frame), nothing for 97 and
// 104 (no codec), nothing before a start or after a stop.
TEST_F(LocalFilePlayerTest, AudioBlocksBecomeAacUnits) {
  struct Case {
    int codecType;
    bool units;
  };
  for (const Case& c : {Case{106, true}, Case{97, false}, Case{104, false}}) {
    SCOPED_TRACE(c.codecType);
    sink.units.clear();
    Open(320, c.codecType);
    Bytes block(3528);  // 20 ms of 44.1 kHz stereo
    for (size_t i = 0; i < block.size(); i += 2) {
      int16_t s = static_cast<int16_t>(8000 * ((i / 4) % 100 < 50 ? 1 : -1));
      std::memcpy(&block[i], &s, 2);
    }
    player->OnDataIndation(block.data(), static_cast<unsigned>(block.size() / 4), true, 0);
    EXPECT_TRUE(sink.Of({2}).empty());  // before the start
    ASSERT_EQ(player->StartPlayer(), 0);
    for (int i = 0; i < 100; ++i) {
      player->OnDataIndation(block.data(), static_cast<unsigned>(block.size() / 4), true, 0);
      Step(20);
    }
    std::vector<Unit> aac = sink.Of({2});
    if (!c.units) {
      EXPECT_TRUE(aac.empty());
    } else {
      // 100 blocks of 3528 octets hold 43 encoder calls of 8192 (2048 stereo samples at 44.1 kHz,
      // the SBR layout); the encoder holds a frame or two back.
      EXPECT_GE(aac.size(), 39u);
      EXPECT_LE(aac.size(), 43u);
      for (size_t i = 1; i < aac.size(); ++i) EXPECT_LT(aac[i - 1].stamp, aac[i].stamp) << i;
      for (const Unit& u : aac) {
        ASSERT_GE(u.bytes.size(), 7u);
        EXPECT_EQ(u.bytes[0], 0xFF);  // ADTS
      }
    }
    player->StopPlayer();
    size_t before = sink.Of({2}).size();
    player->OnDataIndation(block.data(), static_cast<unsigned>(block.size() / 4), true, 0);
    EXPECT_EQ(sink.Of({2}).size(), before);
    DestoryLocalPlayer(player);
    player = nullptr;
  }
}

// Positions every 10 ms from the last one the library gave, never 0, the end flag once at the total.
TEST_F(LocalFilePlayerTest, PositionsFollowTheLibraryToTheEnd) {
  Open(320);
  lib.script.info.m_llTotalTime = 1000;
  player->Init("/media/clip.mp4", nullptr);
  ASSERT_EQ(player->StartPlayer(), 0);
  Step(10);
  EXPECT_TRUE(sink.positions.empty());
  lib.script.sink->OnFilePlayPostion(400, false, "");
  Step(10);
  Step(10);
  lib.script.sink->OnFilePlayPostion(1000, true, "");
  Step(10);
  Step(10);
  EXPECT_EQ(sink.positions, (std::vector<long long>{400, 400, 1000}));
  EXPECT_EQ(sink.ends, 1);
}

}  // namespace
