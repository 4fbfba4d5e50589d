// Files whose own fields claim more than they hold, as a user may pick one to share: refused,
// without the memory they claim.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/outside/mediaplayer/file_player.h"

namespace {

class NoSink : public UcFilePlayerSink {
 public:
  void OnFilePlayPostion(long long, bool, const std::string&) override {}
  void OnDataIndation(unsigned char*, unsigned int, bool, unsigned int) override {}
};

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// A WAV file of 123 bytes: an extensible format of 9,728 channels, then a LIST/INFO chunk of
// 4 GB whose first tag claims 1.6 GB.
std::string ClaimingWav() {
  std::string fmt;
  Put16(fmt, 0xFFFE);
  Put16(fmt, 9728);
  Put32(fmt, 8000);
  Put32(fmt, 8000u * 2 * 9728);
  Put16(fmt, static_cast<uint16_t>(2 * 9728));
  Put16(fmt, 16);
  Put16(fmt, 22);
  Put16(fmt, 16);
  Put32(fmt, 0);
  fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
  std::string body = "WAVEfmt ";
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body += fmt + "LIST";
  Put32(body, 0xF7FF001A);
  body += "INFOINAM";
  Put32(body, 0x64000000);
  body += "xxxxxxxx";
  std::string file = "RIFF";
  Put32(file, static_cast<uint32_t>(body.size()));
  file += body;
  file.resize(123, '\0');
  return file;
}

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(MediaPlayerBounds, AFileClaimingGigabytesIsRefusedWithoutTakingThem) {
  char path[] = "/tmp/corvane_claiming_wav_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(std::ofstream(path, std::ios::binary) << ClaimingWav());
  NoSink sink;
  IFilePlayer* player = CreatePlayer(&sink);
  const long before = PeakKib();
  EXPECT_FALSE(player->Open(path));
  EXPECT_LT(PeakKib() - before, 256 * 1024) << "KiB taken while the file was refused";
  DestoryPlayer(player);
  unlink(path);
}

}  // namespace
