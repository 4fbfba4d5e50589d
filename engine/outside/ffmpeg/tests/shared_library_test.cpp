// FFmpeg's libraries opened at run time: the table filled whole or not at all, and the codec
// and format tables that the decoders, the encoder and the media-file player call through.
#include "engine/outside/ffmpeg/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/outside/ffmpeg/codec_library.h"
#include "engine/outside/ffmpeg/format_library.h"

namespace {

using Cosine = double (*)(double);

TEST(SharedLibrary, FillsEverySlotOrNone) {
  struct Case {
    const char* soname;
    const char* second;
    bool opens;
    const char* error_names;
  };
  const Case cases[] = {
      {"libm.so.6", "sin", true, ""},
      {"libno-such-library.so.1", "sin", false, "libno-such-library.so.1"},
      // The first function is there, the second is not: neither slot is set.
      {"libm.so.6", "no_such_function", false, "no_such_function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.second);
    Cosine cosine = nullptr;
    Cosine second = nullptr;
    std::string error;
    EXPECT_EQ(OpenSharedLibrary(c.soname, {{"cos", &cosine}, {c.second, &second}}, &error), c.opens);
    if (c.opens) {
      ASSERT_NE(cosine, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
      EXPECT_DOUBLE_EQ(second(0.0), 0.0);
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_EQ(cosine, nullptr);
      EXPECT_EQ(second, nullptr);
      EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
    }
  }
}

TEST(SharedLibrary, CodecAndFormatTablesReachTheInstalledFfmpeg) {
  const CodecLibrary* codecs = CodecLibrary::Get();
  ASSERT_NE(codecs, nullptr);
  EXPECT_EQ(CodecLibrary::Get(), codecs);
  // The codecs this system speaks, and a packet that goes through its whole life.
  EXPECT_NE(codecs->avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
  EXPECT_NE(codecs->avcodec_find_decoder(AV_CODEC_ID_MJPEG), nullptr);
  EXPECT_NE(codecs->avcodec_find_encoder(AV_CODEC_ID_AAC), nullptr);
  AVPacket* packet = codecs->av_packet_alloc();
  ASSERT_NE(packet, nullptr);
  codecs->av_packet_unref(packet);
  codecs->av_packet_free(&packet);
  EXPECT_EQ(packet, nullptr);

  const FormatLibrary* formats = FormatLibrary::Get();
  ASSERT_NE(formats, nullptr);
  AVFormatContext* context = nullptr;
  EXPECT_LT(formats->avformat_open_input(&context, "/no/such/file.mp4", nullptr, nullptr), 0);
  EXPECT_EQ(context, nullptr);
}

}  // namespace
