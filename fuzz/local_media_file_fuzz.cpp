// A local media file as a user may open one to share: any bytes, demuxed by the media-file
// player library (stream choice, sizes, rates, durations) and through the sharing player that
// reads its description. What either answers for a file that opens is a description that can
// be played: a stream at least, a known side of at most 65535, 1 or 2 channels at a positive
// rate, a rate and a duration that are not negative; a file that does not open answers nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "engine/media/mediafile/local_file_player.h"
#include "engine/outside/mediaplayer/file_player.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/scratch_folder.h"

using fuzz_clock::Check;

namespace {

class LibrarySink : public UcFilePlayerSink {
 public:
  void OnFilePlayPostion(long long, bool, const std::string&) override {}
  void OnDataIndation(unsigned char*, unsigned int, bool, unsigned int) override {}
};

class PlayerSink : public UcLocalFilePlayerSink {
 public:
  int OnFilePlayPostion(long long, unsigned char, const std::string&) override { return 0; }
  int OnDataIndation(CDataPackage&, const unsigned short&, unsigned int) override { return 0; }
};

void CheckDescription(const _UcMultiMediafileInfo& info) {
  Check(info.bHaveAudio || info.bHaveVideo);
  Check(info.m_llTotalTime >= 0);
  if (info.bHaveVideo) Check(info.m_iVideoFps >= 0 && (info.m_iWide == 0 || info.m_iWide == 1));
  if (info.bHaveAudio)
    Check(info.m_iAudioSampleRate > 0 && info.m_iAudioChannels >= 1 && info.m_iAudioChannels <= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const fuzz_scratch::Folder folder("media-file-fuzz");
  static const std::string file = folder.File("clip");
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    fuzz_clock::QuietLog();
    return true;
  }();
  (void)quiet;
  FILE* f = fopen(file.c_str(), "wb");
  Check(f != nullptr);
  Check(fwrite(data, 1, size, f) == size);
  fclose(f);

  LibrarySink librarySink;
  IFilePlayer* library = CreatePlayer(&librarySink);
  _UcMultiMediafileInfo info;
  const bool opened = library->Open(file);
  Check(library->GetInfo(0, &info) == (opened ? 0 : 10001));
  if (opened) {
    CheckDescription(info);
    Check(info.m_strFile == file);
  }
  DestoryPlayer(library);

  PlayerSink playerSink;
  IUcLocalFilePlayer* player = CreateLocalPlayer(&playerSink);
  const int rv = player->Init(file, nullptr);
  Check(rv == (opened ? 0 : 10001));
  _UCMultiMediaInfo shown;
  player->GetOpt(MULTIFILE_OPT_MEDIAINFO, &shown);
  if (opened) {
    Check(shown.bHaveAudio == info.bHaveAudio && shown.bHaveVideo == info.bHaveVideo);
    Check(shown.m_iFrameRate == info.m_iVideoFps && shown.m_llTotalTime == info.m_llTotalTime);
  } else {
    Check(!shown.bHaveAudio && !shown.bHaveVideo);
  }
  DestoryLocalPlayer(player);
  return 0;
}
