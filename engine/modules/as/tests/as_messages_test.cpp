// The sharing messages against bytes written here, and the coders' sizes and round trips.
#include <gtest/gtest.h>

#include "engine/modules/as/as_pdu.h"
#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/tests/as_test_support.h"

namespace {

using as_test::Bytes;

// The size is the package's capacity, and the result holds just the bytes written. EXPECT is used
// because ASSERT cannot return from a function that yields a value.
template <class Pdu>
std::string Encoded(Pdu& pdu, unsigned size) {
  CDataPackage pkg(size);
  EXPECT_TRUE(pdu.encode(pkg));
  return pkg.FlattenPackage();
}

// Callers pass temporaries and compare the fields afterwards, so a decoded message must hold its
// own payload.
template <class Pdu>
bool Decode(Pdu& pdu, const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return pdu.decode(pkg);
}

TEST(AsMessages, CommandIsSixBytes) {
  pdu_as_cmd end(AS_CMD_END);
  // The literal has zero bytes inside, so its length is spelled out. After the leading 1 comes
  // type 0x0903, low byte first. The capacity of 8 shows that unused room is not sent.
  EXPECT_EQ(std::string("\x01\x03\x09\x02\x00\x00", 6), Encoded(end, 8));
  pdu_as_cmd back;
  ASSERT_TRUE(Decode(back, Encoded(end, 8)));
  EXPECT_EQ(AS_CMD_END, back.m_cmd);
  // One byte short of a whole command must fail, not yield a partly filled one.
  EXPECT_FALSE(Decode(back, std::string("\x01\x03\x09\x02\x00", 5)));
}

TEST(AsMessages, StreamInformationLayout) {
  // Filler: the message carries the record as opaque bytes, so it need not be a valid one.
  const std::string record(38, '\x5A');
  pdu_as_info info(record, 1280, 720, 3, 24);
  const std::string bytes = Encoded(info, info.PackageSize());
  const std::string expected = Bytes()
                                   .u8(1)
                                   .u16(2305)
                                   .u16(38)
                                   .raw(record)
                                   .u32(1280)
                                   .u32(720)
                                   .u8(3)
                                   .u8(24)
                                   .b;
  // 1 + 2 + 2 for the head and record length, 38 for the record, 4 + 4 for the size, 1 + 1 for the
  // rest.
  ASSERT_EQ(53u, bytes.size());
  EXPECT_EQ(expected, bytes);
  // Literal bytes as well, so that a wrong byte order in the helper cannot hide the same mistake
  // in the message: 38 is 26 00.
  EXPECT_EQ(std::string("\x01\x01\x09\x26\x00", 5), bytes.substr(0, 5));
  // The width starts at 5 + 38 = 43. 1280 is 0x500 and 720 is 0x2D0, both low byte first.
  EXPECT_EQ(std::string("\x00\x05\x00\x00\xD0\x02\x00\x00\x03\x18", 10), bytes.substr(43));
  pdu_as_info back;
  ASSERT_TRUE(Decode(back, bytes));
  EXPECT_EQ(record, back.m_strAvc);
  EXPECT_EQ(1280u, back.m_width);
  EXPECT_EQ(720u, back.m_height);
  EXPECT_EQ(3, back.m_fps);
  EXPECT_FALSE(Decode(back, bytes.substr(0, 52)));
}

// The payload has no length field: it is whatever follows the 8-byte head of leading byte, type,
// key flag and time stamp. 500 is 0x1F4, written F4 01 00 00.
TEST(AsMessages, FrameRunsToTheEnd) {
  const std::string payload = "0123456789";
  pdu_as_data frame(payload, 1, 500);
  const std::string bytes = Encoded(frame, frame.PackageSize());
  EXPECT_EQ(std::string("\x01\x02\x09\x01\xF4\x01\x00\x00", 8) + payload, bytes);
  pdu_as_data back;
  ASSERT_TRUE(Decode(back, bytes));
  EXPECT_EQ(1, back.m_key);
  EXPECT_EQ(500u, back.m_timeStamp);
  EXPECT_EQ(payload, back.m_strData);
  // Seven bytes cut the time stamp short.
  EXPECT_FALSE(Decode(back, bytes.substr(0, 7)));
}

// These helpers write the high byte first, unlike the messages above. A value too wide for one
// byte loses its upper part: 0x1AB is stored as AB. The position moves by 1 + 2 + 2 = 5.
TEST(AsMessages, ByteAccessIsBigEndianAndAdvances) {
  unsigned char buf[8] = {};
  int pos = 0;
  PutCharA_AS(buf, pos, 0x1AB);
  PutUI16A_AS(buf, pos, 0x1234);
  const unsigned char tail[2] = {7, 8};
  PutDataA_AS(buf, pos, tail, 2);
  EXPECT_EQ(5, pos);
  EXPECT_EQ(std::string("\xAB\x12\x34\x07\x08", 5), std::string(reinterpret_cast<char*>(buf), 5));
  pos = 0;
  unsigned short a = 0, b = 0;
  GetCharA_AS(buf, pos, a);
  GetUI16A_AS(buf, pos, b);
  EXPECT_EQ(0xAB, a);
  EXPECT_EQ(0x1234, b);
  EXPECT_EQ(3, pos);
}

// From a width of 1920 on, both sides are cut to three quarters and rounded down to a multiple of
// 32: 1080 gives 810, then 800; 1200 gives 900, then 896. A width of 1919, or autoscale off,
// leaves the size alone.
TEST(AsCoders, WidePicturesScaleToThreeQuartersInThirtyTwos) {
  struct Case {
    int w, h;
    bool autoscale;
    int cw, ch;
  } cases[] = {{1920, 1080, true, 1440, 800}, {2560, 1440, true, 1920, 1056}, {1920, 1200, true, 1440, 896},
               {1919, 1080, true, 1919, 1080}, {1920, 1080, false, 1920, 1080}, {1280, 720, true, 1280, 720}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    h264_coderbase::CodedSize(c.w, c.h, c.autoscale, w, h);
    EXPECT_EQ(c.cw, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.ch, h) << c.w << "x" << c.h;
  }
  H264_ENCODER wide(VIDEO_CODEC_ENCODER, 3, 1920, 1080, 1);
  EXPECT_TRUE(wide.HasScaler());
  EXPECT_EQ(1440, wide.CodedWidth());
  EXPECT_EQ(-1, wide.GetParam()->bitrate);
  // Below 1920 nothing is scaled (an even width: x264 refuses odd ones).
  H264_ENCODER narrow(VIDEO_CODEC_ENCODER, 3, 1918, 1080, 1);
  EXPECT_FALSE(narrow.HasScaler());
  EXPECT_EQ(-1, narrow.GetParam()->bitrate);
  // The refused change must leave the frame rate at 3.
  EXPECT_FALSE(narrow.ResetFps(10));
  EXPECT_EQ(3, narrow.GetParam()->m_iFps);
  EXPECT_EQ(180, narrow.GetParam()->m_iKeyInterval);
  EXPECT_EQ(UCPIXFMT_YUYV, narrow.GetParam()->m_iOuColorFormat);
}

// A picture of one colour through encoder and decoder: the decoded YUYV keeps its colour, for
// every input layout the sharing paths use.
TEST(AsCoders, EachInputLayoutKeepsItsColour) {
  constexpr int kW = 64, kH = 48;
  std::vector<uint8_t> bgra(kW * kH * 4);
  for (int i = 0; i < kW * kH; ++i) {
    bgra[i * 4] = 32;
    bgra[i * 4 + 1] = 128;
    bgra[i * 4 + 2] = 240;
    bgra[i * 4 + 3] = 255;
  }
  std::vector<uint8_t> bgr(kW * kH * 3);
  for (int i = 0; i < kW * kH; ++i)
    for (int c = 0; c < 3; ++c) bgr[i * 3 + c] = bgra[i * 4 + c];
  // Supplies both the planar input and the expected values. With 64 x 48 = 3072 pixels, U starts
  // at 3072 and V at 3072 + 768 = 3840; in a flat picture the first sample of each plane stands
  // for all.
  const std::vector<uint8_t> i420 = corvane_test::BgraToI420(bgra.data(), kW, kH);
  const int y = i420[0], u = i420[kW * kH], v = i420[kW * kH + kW * kH / 4];
  struct Case {
    const char* name;
    unsigned char i420;
    UCPixFmt format;
    // The planar case still names BGR24 as its format: the flag is what marks the input as I420.
    const std::vector<uint8_t>* picture;
  } cases[] = {{"bgr24", 0, UCPIXFMT_BGR24, &bgr}, {"i420", 1, UCPIXFMT_BGR24, &i420}, {"bgra", 0, UCPIXFMT_BGRA, &bgra}};
  for (const Case& c : cases) {
    H264_ENCODER encoder(VIDEO_CODEC_ENCODER, 5, kW, kH, 0, c.i420, c.format);
    ASSERT_TRUE(encoder.Inited()) << c.name;
    std::vector<uint8_t> in = *c.picture;
    unsigned char* out = nullptr;
    unsigned int outLen = 0;
    unsigned char key = 0;
    // An arbitrary value that has to come through the encoder unchanged.
    unsigned int stamp = 77;
    ASSERT_TRUE(encoder.encode(out, outLen, in.data(), static_cast<unsigned>(in.size()), key, stamp)) << c.name;
    EXPECT_EQ(1, key) << c.name;
    EXPECT_EQ(77u, stamp);
    // Copied before the encoder is called again for its record.
    const std::string frame(reinterpret_cast<char*>(out), outLen);
    unsigned char* record = nullptr;
    unsigned int recordLen = 0;
    ASSERT_TRUE(encoder.GetAVC(record, recordLen));
    ASSERT_GT(recordLen, 8u);
    H264_DECODER decoder(VIDEO_CODEC_DECODER, 5, kW, kH, 0);
    EXPECT_TRUE(decoder.SetAVC(record, recordLen));
    unsigned short w = 0, h = 0;
    // Asked before any frame is decoded, so the size has to come from the record.
    EXPECT_TRUE(decoder.GetRealVideoSize(w, h));
    EXPECT_EQ(kW, w);
    std::string copy = frame;
    unsigned char* picture = nullptr;
    unsigned int pictureLen = 0;
    ASSERT_TRUE(decoder.decode(picture, pictureLen, reinterpret_cast<unsigned char*>(copy.data()),
                               static_cast<unsigned>(copy.size()), 1))
        << c.name;
    // YUYV takes two bytes a pixel, 6144 here; a longer buffer is accepted.
    ASSERT_GE(pictureLen, static_cast<unsigned>(kW * kH * 2));
    // The centre pixel, at (24 * 64 + 32) * 2 = 3136. Its index is even, so a Y U Y V group starts
    // there, with U at 1 and V at 3.
    const uint8_t* mid = picture + (kH / 2 * kW + kW / 2) * 2;
    // The tolerance allows for the loss in coding and colour conversion.
    EXPECT_NEAR(y, mid[0], 6) << c.name;
    EXPECT_NEAR(u, mid[1], 6) << c.name;
    EXPECT_NEAR(v, mid[3], 6) << c.name;
  }
}

}  // namespace
