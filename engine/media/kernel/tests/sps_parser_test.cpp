// The SPS reader on values at and past the ranges the standard gives them: values inside read
// as before, values outside refuse the SPS, and a refused SPS leaves a peer's configuration
// record without a picture size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/media/kernel/h264_decoder.h"
#include "engine/media/kernel/video_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes an SPS bit by bit: fixed-width fields and Exp-Golomb codes.
class SpsWriter {
 public:
  SpsWriter() : m_bytes{0, 0, 0, 1, 0x67} {}
  void Bits(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Ue(uint64_t value) {
    const uint64_t code = value + 1;
    int length = 0;
    while ((code >> length) > 1) ++length;
    Bits(0, length);
    Bits(code, length + 1);
  }
  void Se(int64_t value) { Ue(value > 0 ? 2 * static_cast<uint64_t>(value) - 1 : 2 * static_cast<uint64_t>(-value)); }
  Bytes Done() {
    Bit(1);  // rbsp_stop_one_bit
    while (m_used != 0) Bit(0);
    return m_bytes;
  }

 private:
  void Bit(uint64_t bit) {
    if (m_used == 0) m_bytes.push_back(0);
    m_bytes.back() = static_cast<unsigned char>(m_bytes.back() | (bit << (7 - m_used)));
    m_used = (m_used + 1) % 8;
  }
  Bytes m_bytes;
  int m_used = 0;
};

struct Fields {
  uint64_t id = 0;
  uint64_t chroma = 1;
  std::vector<int64_t> deltas;  // one scaling list of 16 entries when not empty
  uint64_t widthMbs = 20, heightMbs = 15;
};

// A high-profile SPS (the profile that carries scaling lists) of a 320x240 frame.
Bytes HighProfileSps(const Fields& f) {
  SpsWriter w;
  w.Bits(100, 8);
  w.Bits(0, 8);
  w.Bits(30, 8);
  w.Ue(f.id);
  w.Ue(f.chroma);
  if (f.chroma == 3) w.Bits(0, 1);
  w.Ue(0);
  w.Ue(0);
  w.Bits(0, 1);
  w.Bits(f.deltas.empty() ? 0 : 1, 1);
  if (!f.deltas.empty()) {
    w.Bits(1, 1);
    for (int64_t d : f.deltas) w.Se(d);
    w.Bits(0, f.chroma == 3 ? 11 : 7);
  }
  w.Ue(0);  // log2_max_frame_num_minus4
  w.Ue(0);  // pic_order_cnt_type
  w.Ue(0);  // log2_max_pic_order_cnt_lsb_minus4
  w.Ue(1);  // max_num_ref_frames
  w.Bits(0, 1);
  w.Ue(f.widthMbs - 1);
  w.Ue(f.heightMbs - 1);
  w.Bits(1, 1);  // frame_mbs_only_flag
  w.Bits(1, 1);
  w.Bits(0, 1);  // no cropping
  return w.Done();
}

std::vector<int64_t> ListWith(int64_t first, int64_t second) {
  // The rest are 0: the scale stays, and every one of the 16 deltas is read.
  std::vector<int64_t> deltas(16, 0);
  deltas[0] = first;
  deltas[1] = second;
  return deltas;
}

TEST(SpsParser, ReadsValuesInTheirRangesAndRefusesValuesOutside) {
  struct Case {
    const char* what;
    Fields fields;
    int result;
  } cases[] = {
      {"no scaling lists", {}, 0},
      {"delta_scale at both ends", {0, 1, ListWith(127, -128)}, 0},
      {"the largest id, 4:4:4", {31, 3, ListWith(-128, 127)}, 31},
      {"delta_scale 128", {0, 1, ListWith(128, 0)}, -1},
      {"delta_scale -129", {0, 1, ListWith(0, -129)}, -1},
      {"delta_scale near 2^31", {0, 1, ListWith(INT32_MAX - 64, 0)}, -1},
      {"delta_scale near -2^31", {0, 1, ListWith(INT32_MIN + 1, 0)}, -1},
      {"id 32", {32, 1, {}}, -1},
      {"id past 2^31", {uint64_t{1} << 31, 1, {}}, -1},
      {"chroma_format_idc 4", {0, 4, {}}, -1},
      {"a width past what an int holds", {0, 1, {}, uint64_t{1} << 28}, -1},
      {"a height past what an int holds", {0, 1, {}, 20, uint64_t{1} << 27}, -1},
  };
  for (const Case& c : cases) {
    const Bytes sps = HighProfileSps(c.fields);
    int w = -7, h = -7;
    SPSParser parser(sps.data(), static_cast<int>(sps.size()));
    EXPECT_EQ(c.result, parser._parse_sps(&w, &h)) << c.what;
    EXPECT_EQ(c.result < 0 ? -7 : 320, w) << c.what;
    EXPECT_EQ(c.result < 0 ? -7 : 240, h) << c.what;
  }
}

TEST(SpsParser, ConfigurationRecordWithAnOverflowingScaleHasNoPictureSize) {
  // A peer's record whose SPS codes delta_scale as 2^31 - 1 (found by fuzzing).
  const Bytes record = {0x01, 0x42, 0xc0, 0x0a, 0xff, 0xe1, 0x00, 0x2e, 0x67, 0x2c, 0x00, 0x3a, 0x67, 0xff,
                        0xff, 0xff, 0xfb, 0xff, 0xff, 0xf7, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01,
                        0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xad, 0x42, 0x42, 0x01, 0x00,
                        0x04, 0x68, 0xce, 0x38, 0x80};
  CUcH264codec* codec = CreateH264Codec(VIDEO_CODEC_DECODER);
  UcVideoCodecParam param;
  param.m_iOuColorFormat = UCPIXFMT_I420;
  ASSERT_EQ(0, codec->Init(param));
  Bytes copy = record;
  codec->SetAvgData(copy.data(), static_cast<unsigned>(copy.size()));
  unsigned short w = 1, h = 1;
  codec->GetVideoInfo(w, h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  DestoryH264Codec(codec);
}

}  // namespace
