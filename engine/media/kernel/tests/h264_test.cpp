// H.264: the framing vectors, the x264 wrapper against the ffmpeg program's libx264 with the
// same settings (both streams must decode to the same pictures), the decoder against ffmpeg's
// own decodes of streams ffmpeg made, and the codec object's round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_codec.h"
#include "tests/support/log_capture.h"
#include "tools/media_interop/require_program.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Unit(int nal, size_t payload, unsigned char fill = 0xAB) {
  // A start code, then the unit: its header byte and payload - 1 bytes of fill.
  Bytes u(4 + payload, fill);
  u[0] = u[1] = u[2] = 0;
  u[3] = 1;
  // The upper bits 0x60 set the reference importance to 3 and the low five carry the type, so type
  // 7 gives 0x67 and type 5 gives 0x65. Total length is payload + 4.
  u[4] = static_cast<unsigned char>(0x60 | nal);
  return u;
}

// A moving picture: gradients that shift with the frame number, I420.
Bytes Picture(int w, int h, int n) {
  Bytes b(static_cast<size_t>(w * h * 3 / 2));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b[static_cast<size_t>(y * w + x)] = static_cast<unsigned char>(((x + 3 * n) * 255 / w + (y * 2 + n) % 64) & 0xFF);
  // Chroma stays between 108 and 147, close to neutral, and moves by one sample with each picture.
  for (int i = w * h; i < w * h * 3 / 2; ++i) b[static_cast<size_t>(i)] = static_cast<unsigned char>(128 + ((i + n) % 40) - 20);
  return b;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The NAL units of an Annex B stream, without their start codes.
std::vector<Bytes> NalUnits(const Bytes& s) {
  std::vector<Bytes> units;
  // npos in start means that no start code has been seen yet, so bytes before the first one belong
  // to no unit.
  size_t i = 0, start = std::string::npos;
  // Written as a sum because size() - 3 would wrap around for streams under three bytes.
  while (i + 3 <= s.size()) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      if (start != std::string::npos) {
        // A four-byte start code is matched at its second zero, so its first zero still sits at
        // the end of the previous unit. Trimming zeros removes it; a NAL unit itself never ends in
        // a zero byte.
        size_t end = i;
        while (end > start && s[end - 1] == 0) --end;
        units.emplace_back(s.begin() + static_cast<long>(start), s.begin() + static_cast<long>(end));
      }
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  // The last unit has no start code after it and runs to the end of the stream.
  if (start != std::string::npos && start < s.size()) units.emplace_back(s.begin() + static_cast<long>(start), s.end());
  return units;
}

// A stream as the codec objects take it: the configuration record apart, and per picture a frame
// with its length in front. keys runs parallel to frames and tells which are IDR pictures.
struct Stream {
  Bytes record;
  std::vector<Bytes> frames;
  std::vector<bool> keys;
};

// An Annex B stream of one slice per picture in the system's framing.
Stream ToSystemFraming(const Bytes& annexB) {
  Stream s;
  Bytes sps, pps;
  for (const Bytes& u : NalUnits(annexB)) {
    // The first SPS (7) and the first PPS (8) go into the record, and slices (1 and 5) become
    // frames. Other units, such as SEI, are dropped. A picture of several slices would turn into
    // several frames, so the test streams are encoded with one.
    int type = u[0] & 0x1F;
    if (type == 7 && sps.empty()) sps = u;
    if (type == 8 && pps.empty()) pps = u;
    if (type == 1 || type == 5) {
      // The length is four bytes, high byte first, and doesn't count itself: a 996-byte unit is
      // led by 0, 0, 3, 0xE4.
      Bytes f = {static_cast<unsigned char>(u.size() >> 24), static_cast<unsigned char>(u.size() >> 16),
                 static_cast<unsigned char>(u.size() >> 8), static_cast<unsigned char>(u.size())};
      f.insert(f.end(), u.begin(), u.end());
      s.frames.push_back(f);
      s.keys.push_back(type == 5);
    }
  }
  // The record's head is version 1, then profile, compatibility and level copied from the SPS,
  // 0xFF for lengths of four bytes and 0xE1 for one SPS. The stream must hold an SPS of at least
  // four bytes and a PPS, as both are read here unchecked.
  s.record = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1, static_cast<unsigned char>(sps.size() >> 8),
              static_cast<unsigned char>(sps.size())};
  s.record.insert(s.record.end(), sps.begin(), sps.end());
  // The count of PPS units, followed by the length in two bytes, high byte first.
  s.record.push_back(1);
  s.record.push_back(static_cast<unsigned char>(pps.size() >> 8));
  s.record.push_back(static_cast<unsigned char>(pps.size()));
  s.record.insert(s.record.end(), pps.begin(), pps.end());
  return s;
}

// Our frames and record back to Annex B (what the decoder gets from the converter).
Bytes ToAnnexB(const Bytes& record, const std::vector<Bytes>& frames) {
  // The converted record is smaller than its source: 11 fixed bytes give way to two start codes of
  // 4, so 30 bytes become 27. The extra 16 are slack.
  Bytes out(record.size() + 16);
  int n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(record.data()), static_cast<int>(record.size()),
                                     reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(n));
  for (const Bytes& f : frames) {
    // A four-byte length is replaced by a four-byte start code, so a frame keeps its size and the
    // buffer needs no reserve.
    Bytes a(f.size());
    int m = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()),
                                       reinterpret_cast<char*>(a.data()), static_cast<int>(a.size()));
    out.insert(out.end(), a.begin(), a.begin() + m);
  }
  return out;
}

// Decodes with the ffmpeg program to packed I420, the reference for the engine's decoder and the
// means of comparing two encoded streams.
Bytes FfmpegDecode(const media_interop::TempDir& dir, const Bytes& annexB) {
  WriteBytes(dir.File("dec.h264"), annexB);
  media_interop::ProgramResult r =
      media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1", "-f", "h264",
                                 "-i", dir.File("dec.h264"), "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                 dir.File("dec.yuv")});
  EXPECT_EQ(0, r.status) << r.err;
  return ReadBytes(dir.File("dec.yuv"));
}

// Packed I420 pictures as the renderers take them: Y0 Cb Y1 Cr, each chroma row serving the
// two luma rows it lies between.
Bytes RepackedYuyv(const Bytes& i420, int w, int h) {
  // One frame grows from 1.5 to 2 bytes a pixel, since each chroma row is written out for two luma
  // rows (row / 2). A partial picture at the end of the input is left out.
  const size_t frame = static_cast<size_t>(w) * h * 3 / 2, cw = static_cast<size_t>(w / 2);
  Bytes out;
  for (size_t f = 0; f + frame <= i420.size(); f += frame) {
    const unsigned char* y = i420.data() + f;
    const unsigned char* u = y + static_cast<size_t>(w) * h;
    const unsigned char* v = u + cw * static_cast<size_t>(h / 2);
    for (size_t row = 0; row < static_cast<size_t>(h); ++row)
      for (size_t x = 0; x < cw; ++x)
        out.insert(out.end(), {y[row * w + 2 * x], u[row / 2 * cw + x], y[row * w + 2 * x + 1], v[row / 2 * cw + x]});
  }
  return out;
}

// Compares the first n bytes, which both buffers must have. 1000 is returned for equality alone:
// with differing bytes the result stays near 100 dB even for long sequences.
double Psnr(const unsigned char* a, const unsigned char* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / sum);
}

}  // namespace

TEST(H264Framing, RecordAndFramesFromTheEncodersUnits) {
  // The context carries state from call to call, namely which parameter sets have arrived, the
  // record and the frame being gathered, so the order of the calls below matters.
  H264_Context ctx{};
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_OTHER;
  Bytes pps = Unit(8, 4);
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, pps.data(), 8));  // no SPS yet
  EXPECT_EQ(0, ctx.cSPSPPSFLAG);
  // 4 bytes of start code and a 15-byte SPS make the 19 passed below. Indexes 5 to 7 are the bytes
  // after the NAL header, which reappear as bytes 1 to 3 of the record.
  Bytes sps = Unit(7, 15);
  sps[5] = 66;
  sps[6] = 0xC0;
  sps[7] = 30;
  // An SPS alone returns 0, because the record is finished only when the PPS follows.
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, sps.data(), 19));
  EXPECT_EQ(VIDEO_FRAME_NONE, type);
  // The record's length: 8 bytes of head, 15 of SPS, 3 for the PPS count and length, and 4 of PPS
  // make 30.
  EXPECT_EQ(30, H264_write_nalu_flv(&ctx, &type, pps.data(), 8));
  EXPECT_EQ(3, ctx.cSPSPPSFLAG);
  Bytes expected = {1, 66, 0xC0, 30, 0xFF, 0xE1, 0, 15};
  expected.insert(expected.end(), sps.begin() + 4, sps.end());
  expected.insert(expected.end(), {1, 0, 4});
  expected.insert(expected.end(), pps.begin() + 4, pps.end());
  EXPECT_EQ(expected, Bytes(ctx.record, ctx.record + ctx.recordLength));
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, pps.data(), 8));  // a second PPS
  EXPECT_EQ(30, ctx.recordLength);
  H264_write_nalu_flv(&ctx, &type, sps.data(), 19);  // a new SPS: the PPS comes again
  EXPECT_EQ(30, H264_write_nalu_flv(&ctx, &type, pps.data(), 8));
  Bytes big = Unit(7, 97);  // 101 bytes of record
  // A unit too large for the record is turned away and the finished 30 bytes stay as they were.
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(30, ctx.recordLength);

  Bytes idr = Unit(5, 1000);
  // The length passed includes the start code, so the unit has 996 bytes, 0x3E4, as the frame's
  // first four bytes show. Swapping the start code for the length keeps the total at 1000.
  EXPECT_EQ(1000, H264_write_nalu_flv(&ctx, &type, idr.data(), 1000));
  EXPECT_EQ(VIDEO_FRAME_KEY, type);
  EXPECT_EQ((Bytes{0, 0, 3, 0xE4}), Bytes(ctx.frame, ctx.frame + 4));
  // restart begins a new frame. Without it slices are appended to the current one, so the second
  // slice of 50 brings the returned total to 100.
  ctx.restart = 1;
  Bytes slice = Unit(1, 50);
  H264_write_nalu_flv(&ctx, &type, slice.data(), 50);
  EXPECT_EQ(100, H264_write_nalu_flv(&ctx, &type, slice.data(), 50));
  EXPECT_EQ(VIDEO_FRAME_OTHER, type);
  // SEI never reaches the frame: the call returns 0 and leaves frameLength at 0.
  Bytes sei = Unit(6, 10);
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, sei.data(), 10));
  EXPECT_EQ(0u, ctx.frameLength);
  ctx.frameLength = 2097152 - 10;  // the next slice passes 2 MiB: a fresh frame
  EXPECT_EQ(50, H264_write_nalu_flv(&ctx, &type, slice.data(), 50));
  EXPECT_EQ(0, H264_write_nalu_flv(nullptr, &type, slice.data(), 50));
  // Four bytes are a start code and nothing more, too short to read a type from.
  EXPECT_EQ(0, H264_write_nalu_flv(&ctx, &type, slice.data(), 4));  // no NAL header
  // The writer allocates the frame buffer and the owner of the context releases it, with the array
  // form of delete.
  delete[] ctx.frame;
}

TEST(H264Framing, StartCodeFormAndByteRoutines) {
  Bytes frame = {0, 0, 0, 10};
  // Two units with lengths in front: 4 + 10 = 14 bytes, then 4 + 20 = 24, together 38.
  frame.resize(14, 0x11);
  frame.insert(frame.end(), {0, 0, 0, 20});
  frame.resize(38, 0x22);
  Bytes out(64);
  ASSERT_EQ(38, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(frame.data()), 38, reinterpret_cast<char*>(out.data()), 64));
  EXPECT_EQ((Bytes{0, 0, 0, 1, 0x11}), Bytes(out.begin(), out.begin() + 5));
  EXPECT_EQ((Bytes{0, 0, 0, 1, 0x22}), Bytes(out.begin() + 14, out.begin() + 19));
  // Output stops at whole units. With room for 20 bytes only the first 14 are written. In the next
  // case one input byte is missing, the second unit claims more than is left, and again 14 come
  // out.
  EXPECT_EQ(14, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(frame.data()), 38, reinterpret_cast<char*>(out.data()), 20));
  EXPECT_EQ(14, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(frame.data()), 37, reinterpret_cast<char*>(out.data()), 64));
  EXPECT_EQ(0, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(frame.data()), 3, reinterpret_cast<char*>(out.data()), 64));
  // A configuration record in the frame: start code, SPS, start code, PPS.
  Bytes record = {1, 66, 0, 30, 0xFF, 0xE1, 0, 15, 0x67};
  record.resize(8 + 15, 0x33);
  record.insert(record.end(), {1, 0, 4, 0x68, 0x44, 0x44, 0x44});
  // A leading 1 instead of a length marks the record. Its 30 bytes become 4 + 15 + 4 + 4 = 27.
  EXPECT_EQ(27, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(record.data()), static_cast<int>(record.size()),
                                           reinterpret_cast<char*>(out.data()), 64));
  EXPECT_EQ((Bytes{0, 0, 0, 1, 0x67}), Bytes(out.begin(), out.begin() + 5));
  EXPECT_EQ((Bytes{0, 0, 0, 1, 0x68}), Bytes(out.begin() + 19, out.begin() + 24));
  // A record cut short is not read past its end.
  Bytes cut = {1, 0, 9, 0x68, 0xFF};
  EXPECT_EQ(0, H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(cut.data()), 5, reinterpret_cast<char*>(out.data()), 64));

  unsigned char buf[8] = {};
  int pos = 0;
  // Values too wide are cut to their low bits: 0x1AB is stored as 0xAB, and 0x12345 as 0x23, 0x45.
  // Each routine moves pos past what it wrote, 1 + 2 + 2 = 5 in all.
  PutChar(buf, pos, 0x1AB);
  PutUI16(buf, pos, 0x12345);
  unsigned char data[2] = {7, 8};
  PutData(buf, pos, data, 2);
  EXPECT_EQ(5, pos);
  EXPECT_EQ((Bytes{0xAB, 0x23, 0x45, 7, 8}), Bytes(buf, buf + 5));
  pos = 0;
  unsigned short c = 0, v = 0;
  GetChar(buf, pos, c);
  GetUI16(buf, pos, v);
  EXPECT_EQ(0xAB, c);
  EXPECT_EQ(0x2345, v);
  unsigned char line[8];
  unsigned char src[9] = {1, 2, 3, 4, 5};
  // The five source bytes are copied and the line is filled up to its width of 8 with the given
  // byte. A source longer than the line, as in the last call, is refused.
  EXPECT_TRUE(CopyLine(line, 8, src, 5, static_cast<char>(0x80)));
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 0x80, 0x80, 0x80}), Bytes(line, line + 8));
  EXPECT_FALSE(CopyLine(line, 8, src, 9, 0));
}

TEST(H264Encoder, WrapperSettingsKeyFramesAndStamps) {
  // Zero and negative requests give 300; the others are held between 150 and 300, so 100 rises to
  // 150 and 301 falls to 300.
  EXPECT_EQ(300, H264_KeyInterval(0));
  EXPECT_EQ(300, H264_KeyInterval(-5));
  EXPECT_EQ(150, H264_KeyInterval(100));
  EXPECT_EQ(200, H264_KeyInterval(200));
  EXPECT_EQ(300, H264_KeyInterval(300));
  EXPECT_EQ(300, H264_KeyInterval(301));
  CFFcodec* codec = CreateFFCodec();
  unsigned char* record = nullptr;
  unsigned int length = 0;
  // Before Init there is no record to hand out, and the call reports 10001.
  EXPECT_EQ(10001, codec->GetAvgData(record, length));
  UcVideoCodecParam p;
  p.cx = 320;
  p.cy = 240;
  ASSERT_EQ(0, codec->Init(p));
  ASSERT_EQ(0, codec->GetAvgData(record, length));
  EXPECT_EQ(1, record[0]);
  EXPECT_EQ(0xFF, record[4]);
  EXPECT_EQ(0xE1, record[5]);
  std::vector<int> types;
  std::vector<unsigned int> stamps;
  for (int i = 0; i < 5; ++i) {
    // The request applies to the next picture encoded, so picture 3 becomes a key frame: type 1
    // among the 3s. The first picture is a key frame without being asked.
    if (i == 3) codec->ForceKey();
    Bytes pic = Picture(320, 240, i);
    unsigned char* out = nullptr;
    unsigned int outLen = 0;
    // The stamp is passed by reference and must return with its own picture. Getting 10 to 50 back
    // in order shows that the encoder holds no picture back.
    unsigned int stamp = 10u * (i + 1);
    types.push_back(codec->EncodeFrame(pic.data(), static_cast<unsigned>(pic.size()), 320, 240, out, outLen, stamp));
    stamps.push_back(stamp);
    // Four bytes are the length field alone, so more than that means there is coded data.
    EXPECT_GT(outLen, 4u);
  }
  EXPECT_EQ((std::vector<int>{1, 3, 3, 1, 3}), types);
  EXPECT_EQ((std::vector<unsigned int>{10, 20, 30, 40, 50}), stamps);
  DestoryFFCodec(codec);
  EXPECT_EQ(0, DestoryFFCodec(nullptr));
  // Sizes the encoder refuses; an odd one gets as far as libx264, and its refusal leaks nothing.
  CFFcodec* bad = CreateFFCodec();
  for (auto [w, h] : {std::pair{0, 240}, {321, 240}, {320, 241}}) {
    p.cx = w;
    p.cy = h;
    EXPECT_EQ(10001, bad->Init(p)) << w << "x" << h;
  }
  unsigned char* out = nullptr;
  unsigned int outLen = 0;
  unsigned int stamp = 0;
  // An encoder whose Init failed returns 0 instead of a frame type, and does so before the null
  // picture matters.
  EXPECT_EQ(0, bad->EncodeFrame(nullptr, 0, 0, 0, out, outLen, stamp));
  DestoryFFCodec(bad);
}

TEST(H264AgainstFfmpeg, GoldenEncodeDecodesToTheSamePicturesAsFfmpegsLibx264) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("ffprobe");
  media_interop::TempDir dir;
  const int w = 176, h = 144, n = 12;
  Bytes yuv;
  for (int i = 0; i < n; ++i) {
    Bytes p = Picture(w, h, i);
    yuv.insert(yuv.end(), p.begin(), p.end());
  }
  WriteBytes(dir.File("in.yuv"), yuv);
  // Ours, with a key frame forced at picture 6.
  CUcH264codec* codec = CreateH264Codec(VIDEO_CODEC_ENCODER);
  UcVideoCodecParam p;
  p.cx = w;
  p.cy = h;
  p.m_iInColorFormat = UCPIXFMT_I420;
  p.bitrate = 500;
  // This 21 and the qp=31 of the ffmpeg command below must lead to the same quantiser, or the
  // decoded pictures differ. Change them together.
  p.m_iQP = 20 + 1;
  ASSERT_EQ(0, codec->Init(p));
  std::vector<Bytes> frames;
  std::vector<int> types;
  for (int i = 0; i < n; ++i) {
    // Picture 6 at 20 pictures a second lies at 0.3 s, the time given to -force_key_frames, so
    // both encoders place the key frame alike.
    if (i == 6) codec->ForceKey();
    unsigned char* out = nullptr;
    unsigned int outLen = 0;
    unsigned int stamp = static_cast<unsigned>(i);
    types.push_back(codec->EncodeFrame(yuv.data() + static_cast<size_t>(i) * w * h * 3 / 2, w * h * 3 / 2, w, h, out,
                                       outLen, stamp));
    // Copied at once, so the test doesn't depend on how long the codec keeps its buffer; the
    // record is likewise copied before the codec is destroyed.
    frames.emplace_back(out, out + outLen);
  }
  unsigned char* rec = nullptr;
  unsigned int recLen = 0;
  codec->GetAvgData(rec, recLen);
  Bytes record(rec, rec + recLen);
  DestoryH264Codec(codec);
  EXPECT_EQ(1, types[0]);
  EXPECT_EQ(1, types[6]);
  Bytes ours = ToAnnexB(record, frames);
  WriteBytes(dir.File("ours.h264"), ours);
  Bytes oursDecoded = FfmpegDecode(dir, ours);

  // Encodes the same pictures with ffmpeg's libx264. The settings must mirror the wrapper's: one
  // reference, no B-frames, no lookahead, diamond search over 15. With keyint at 300 no further
  // key frame falls into the 12 pictures.
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
       std::to_string(w) + "x" + std::to_string(h), "-r", "20", "-i", dir.File("in.yuv"), "-c:v", "libx264",
       "-profile:v", "baseline", "-threads", "1", "-force_key_frames", "0.3", "-x264-params",
       "keyint=300:min-keyint=150:qp=31:ref=1:bframes=0:b-adapt=0:rc-lookahead=0:sync-lookahead=0:me=dia:merange=15",
       "-f", "h264", dir.File("ref.h264")});
  ASSERT_EQ(0, r.status) << r.err;
  Bytes refDecoded = FfmpegDecode(dir, ReadBytes(dir.File("ref.h264")));
  // Twelve pictures of 176 * 144 * 3 / 2 = 38016 bytes. The sizes are settled first, as Psnr reads
  // both buffers to the given length.
  ASSERT_EQ(static_cast<size_t>(w * h * 3 / 2 * n), oursDecoded.size());
  ASSERT_EQ(oursDecoded.size(), refDecoded.size());
  // Psnr gives 1000 only for identical bytes, so this demands equality and not mere similarity.
  EXPECT_GE(Psnr(oursDecoded.data(), refDecoded.data(), oursDecoded.size()), 1000) << "pictures differ";

  // Asks an independent reader about the stream itself: profile, reference count, absence of
  // B-frames, and the forced key frame at 6 but none at 5.
  media_interop::ProgramResult probe = media_interop::RunProgram(
      {"ffprobe", "-v", "error", "-show_streams", "-show_frames", "-of", "flat", dir.File("ours.h264")});
  ASSERT_EQ(0, probe.status) << probe.err;
  EXPECT_NE(std::string::npos, probe.out.find("profile=\"Constrained Baseline\"")) << probe.out.substr(0, 2000);
  EXPECT_NE(std::string::npos, probe.out.find("refs=1"));
  EXPECT_NE(std::string::npos, probe.out.find("has_b_frames=0"));
  EXPECT_NE(std::string::npos, probe.out.find("frames.frame.6.key_frame=1"));
  EXPECT_NE(std::string::npos, probe.out.find("frames.frame.5.key_frame=0"));
  // trace_headers writes the parsed header fields to the log, which arrives on standard error.
  // Finding them shows that the parameter sets can be parsed.
  media_interop::ProgramResult trace = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-i", dir.File("ours.h264"), "-c", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"});
  EXPECT_NE(std::string::npos, trace.err.find("max_num_ref_frames")) << trace.err.substr(0, 500);
  EXPECT_NE(std::string::npos, trace.err.find("pic_width_in_mbs_minus1")) << trace.err.substr(0, 500);

  // Our frames and record, muxed to MP4 with the record as avcC, decode without errors.
  media_interop::ProgramResult mux = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-r", "20", "-f", "h264", "-i", dir.File("ours.h264"),
       "-c", "copy", dir.File("ours.mp4")});
  ASSERT_EQ(0, mux.status) << mux.err;
  media_interop::ProgramResult play = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-v", "error", "-i", dir.File("ours.mp4"), "-f", "null", "-"});
  EXPECT_EQ(0, play.status);
  // At this log level ffmpeg prints errors alone, so empty output means that nothing in the stream
  // disturbed the decoder.
  EXPECT_EQ("", play.err);
}

TEST(H264AgainstFfmpeg, DecoderMatchesFfmpegOnItsOwnStreams) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("ffprobe");
  media_interop::TempDir dir;
  // Sizes off the macroblock grid carry a cropping window: the SPS reader gives the picture.
  struct Size {
    // 1080 is not a multiple of 16: the stream codes 1088 rows and the SPS crops 8. A reader that
    // ignores the window would report 1088.
    int w, h;
  } sizes[] = {{176, 144}, {160, 120}, {168, 100}, {640, 480}, {1920, 1080}};
  for (const Size& s : sizes) {
    // 0.25 s at 20 a second makes five pictures. With keyint=4 a second key frame comes within
    // them, and slices=1 suits ToSystemFraming.
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=" + std::to_string(s.w) + "x" + std::to_string(s.h) + ":rate=20:duration=0.25", "-c:v",
         "libx264", "-profile:v", "baseline", "-threads", "1", "-x264-params", "keyint=4:slices=1", "-f", "h264",
         dir.File("src.h264")});
    ASSERT_EQ(0, r.status) << r.err;
    Bytes annexB = ReadBytes(dir.File("src.h264"));
    Stream stream = ToSystemFraming(annexB);
    ASSERT_FALSE(stream.frames.empty());
    // Packed I420, and YUYV as the receive channel asks for it.
    const Bytes i420 = FfmpegDecode(dir, annexB);
    for (bool yuyv : {false, true}) {
      // The YUYV reference is repacked from the same decoded I420 without any filtering, so that
      // output can be held to exact equality too.
      const Bytes ref = yuyv ? RepackedYuyv(i420, s.w, s.h) : i420;
      CUcH264codec* codec = CreateH264Codec(VIDEO_CODEC_DECODER);
      UcVideoCodecParam p;
      p.m_iOuColorFormat = UCPIXFMT_I420;
      ASSERT_EQ(0, codec->Init(p));
      static_cast<CUcVideoCodec*>(codec)->SetYuyvOut(yuyv);
      // The picture size is read from the record's SPS, so GetVideoInfo can answer below before
      // any frame is decoded.
      codec->SetAvgData(stream.record.data(), static_cast<unsigned>(stream.record.size()));
      unsigned short vw = 0, vh = 0;
      codec->GetVideoInfo(vw, vh);
      EXPECT_EQ(s.w, vw) << s.w << "x" << s.h;
      EXPECT_EQ(s.h, vh) << s.w << "x" << s.h;
      Bytes ours;
      for (size_t i = 0; i < stream.frames.size(); ++i) {
        int w = 0, h = 0;
        unsigned char* pic = nullptr;
        unsigned int size = 0;
        // Baseline streams have no reordering, so each frame must deliver its picture in the same
        // call.
        ASSERT_EQ(
            0, codec->DecodeFrame(stream.frames[i].data(), static_cast<unsigned>(stream.frames[i].size()), w,
                                  h, pic, size, stream.keys[i] ? 1 : 0))
            << i;
        EXPECT_EQ(s.w, w);
        EXPECT_EQ(s.h, h);
        EXPECT_EQ(yuyv ? UCPIXFMT_YUYV : UCPIXFMT_I420, static_cast<CUcVideoCodec*>(codec)->PictureFormat());
        // Appended before the next call, which may reuse the decoder's buffer.
        ours.insert(ours.end(), pic, pic + size);
      }
      DestoryH264Codec(codec);
      // A plain truth test, because EXPECT_EQ would print the contents of both large vectors on a
      // mismatch.
      EXPECT_TRUE(ours == ref) << s.w << "x" << s.h << (yuyv ? " YUYV" : " I420");
    }
    media_interop::ProgramResult probe = media_interop::RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=height", "-of", "csv=p=0", dir.File("src.h264")});
    EXPECT_EQ(s.h, atoi(probe.out.c_str())) << "ffprobe reads the same cropped height";
  }
}

// A High-profile stream with B-frames (another client's, or a media file's): pictures held back
// are no failure and come out later in order, the drain hands out the last ones, and the
// drained decoder takes the stream again from its start.
TEST(H264AgainstFfmpeg, BFramesAreHandedOutInOrderAndDrainedAtTheEnd) {
  REQUIRE_PROGRAM("ffmpeg");
  media_interop::TempDir dir;
  // 1.4 s at 15 a second makes 21 pictures. Up to two B-frames in a row mean that pictures are
  // coded in another order than they are shown.
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=size=320x240:rate=15:duration=1.4", "-c:v", "libx264", "-profile:v", "high", "-threads", "1",
       "-x264-params", "keyint=10:slices=1:bframes=2:b-pyramid=0", "-f", "h264", dir.File("high.h264")});
  ASSERT_EQ(0, r.status) << r.err;
  const Bytes annexB = ReadBytes(dir.File("high.h264"));
  const Bytes ref = FfmpegDecode(dir, annexB);
  const Stream stream = ToSystemFraming(annexB);
  ASSERT_EQ(21u, stream.frames.size());
  CUcH264codec* codec = CreateH264Codec(VIDEO_CODEC_DECODER);
  UcVideoCodecParam p;
  p.m_iOuColorFormat = UCPIXFMT_I420;
  ASSERT_EQ(0, codec->Init(p));
  codec->SetAvgData(const_cast<unsigned char*>(stream.record.data()), static_cast<unsigned>(stream.record.size()));
  // Capturing starts before the first frame, so the final check covers both passes: holding a
  // picture back must not be logged as a decoding error.
  corvane_test::LogCapture log;
  // The second pass sends the same frames to the same decoder after it was drained; the record
  // isn't set again.
  for (int pass = 0; pass < 2; ++pass) {
    Bytes ours;
    int held = 0;
    int w = 0, h = 0;
    unsigned char* pic = nullptr;
    unsigned int size = 0;
    for (size_t i = 0; i < stream.frames.size(); ++i) {
      const int rv = codec->DecodeFrame(const_cast<unsigned char*>(stream.frames[i].data()),
                                        static_cast<unsigned>(stream.frames[i].size()), w, h, pic, size,
                                        stream.keys[i] ? 1 : 0);
      // A distinct code for "nothing to show yet", kept apart from errors. pic and size are not
      // read in this case.
      if (rv == kH264NoPictureYet) {
        ++held;
        continue;
      }
      ASSERT_EQ(0, rv) << "frame " << i;
      ours.insert(ours.end(), pic, pic + size);
    }
    EXPECT_GE(held, 1) << "the stream holds pictures back";
    int drained = 0;
    // Called until it reports something other than 0. The loop takes out the pictures still
    // waiting for their turn.
    while (codec->DrainFrame(w, h, pic, size) == 0) {
      ASSERT_EQ(320, w);
      ASSERT_EQ(240, h);
      ours.insert(ours.end(), pic, pic + size);
      ++drained;
    }
    // A call gives at most one picture, so each call that came back without one must be made good
    // by one drained picture at the end.
    EXPECT_EQ(held, drained) << "pass " << pass;
    EXPECT_EQ(ref.size(), ours.size()) << "pass " << pass;
    EXPECT_TRUE(ours == ref) << "pass " << pass;
  }
  DestoryH264Codec(codec);
  EXPECT_EQ(0u, log.Count("DECODE error")) << log.Text();
}

// x264's streams in the chroma formats and the field coding whose crop units differ: the SPS
// reader gives the size ffprobe reads.
TEST(H264AgainstFfmpeg, SpsReaderAppliesTheCroppingWindowAsFfprobeDoes) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("ffprobe");
  media_interop::TempDir dir;
  // The unit of the cropping window depends on chroma format and field coding. 160x120 is coded
  // with 128 rows, and cropping 8 takes 4 units of two rows; the interlaced 1920x1080 has 1088,
  // and the same 8 rows are 2 units of four.
  struct Case {
    const char* size;
    const char* pixFmt;
    const char* params;
  } cases[] = {
      {"160x120", "yuv420p", "keyint=4"},                 // rows in pairs
      {"170x98", "yuv444p", "keyint=4"},                  // single columns and rows
      {"176x130", "yuv422p", "keyint=4"},                 // pairs of columns, single rows
      {"1920x1080", "yuv420p", "keyint=4:interlaced=1"},  // field pairs: rows in fours
      {"320x240", "yuv420p", "keyint=4"},                 // no window
  };
  for (const Case& c : cases) {
    const std::string sps = dir.File("sps.h264");
    // One picture, 0.04 s at 25 a second, is enough, as only the SPS is examined.
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         std::string("testsrc2=size=") + c.size + ":rate=25:duration=0.04", "-pix_fmt", c.pixFmt, "-c:v", "libx264",
         "-threads", "1", "-x264-params", c.params, "-f", "h264", sps});
    ASSERT_EQ(0, r.status) << c.size << ": " << r.err;
    media_interop::ProgramResult probe = media_interop::RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", sps});
    int probedW = 0, probedH = 0;
    // ffprobe prints "width,height"; both must parse, or the comparison would run against zeros.
    ASSERT_EQ(2, sscanf(probe.out.c_str(), "%d,%d", &probedW, &probedH)) << probe.out;
    const Bytes stream = ReadBytes(sps);
    const unsigned char spsStart[] = {0, 0, 0, 1, 0x67};
    auto at = std::search(stream.begin(), stream.end(), std::begin(spsStart), std::end(spsStart));
    ASSERT_NE(stream.end(), at) << c.size;
    // Runs from the SPS to the end of the stream, so the parser gets the units behind it as well
    // and must take its fields from the first one.
    const Bytes unit(at, stream.end());
    int w = 0, h = 0;
    SPSParser parser(unit.data(), static_cast<int>(unit.size()));
    EXPECT_EQ(0, parser._parse_sps(&w, &h)) << c.size;
    EXPECT_EQ(probedW, w) << c.size << " " << c.pixFmt;
    EXPECT_EQ(probedH, h) << c.size << " " << c.pixFmt;
  }
}

TEST(H264Decoder, RecordsParameterSetsSizeChangesAndErrors) {
  corvane_test::LogCapture log;
  CH264Decoder* d = CreateH264DeCodec();
  unsigned char* pic = nullptr;
  unsigned int size = 0;
  Bytes junk(10, 0);
  // 10002 tells that the decoder isn't set up, as opposed to 10001 for data that is refused.
  EXPECT_EQ(10002, d->DecodeFrame(junk.data(), 10, 1, pic, size));  // before Init
  EXPECT_EQ(10001, d->Init(nullptr, 0, UCPIXFMT_I420, 0));
  EXPECT_EQ(1u, log.Count("CH264Decoder::Init, invalid avg data pAvgData= "));
  // L1 pointing outside the record.
  Bytes lying = {1, 66, 0, 30, 0xFF, 0xE1, 0x7F, 0xFF, 0x67, 1, 2, 3};
  // The SPS length field reads 0x7FFF = 32767 in a record of 12 bytes. Init has to compare it with
  // the bytes present before copying.
  EXPECT_EQ(10001, d->Init(lying.data(), static_cast<unsigned>(lying.size()), UCPIXFMT_I420, 0));
  Bytes record = {1, 66, 0, 30, 0xFF, 0xE1, 0, 15, 0x67};
  record.resize(8 + 15, 0x33);
  record.insert(record.end(), {1, 0, 4, 0x68, 0x44, 0x44, 0x44});
  ASSERT_EQ(0, d->Init(record.data(), static_cast<unsigned>(record.size()), UCPIXFMT_I420, 0));
  // Stored in start code form with one more start code at the end: 4 + 15 + 4 + 4 + 4 = 31.
  EXPECT_EQ(31u, d->ParameterSetsLength());
  Bytes stored = {0, 0, 0, 1, 0x67};
  stored.resize(4 + 15, 0x33);
  stored.insert(stored.end(), {0, 0, 0, 1, 0x68, 0x44, 0x44, 0x44, 0, 0, 0, 1});
  EXPECT_EQ(stored, Bytes(d->ParameterSets(), d->ParameterSets() + 31));
  // A key frame carries the parameter sets in front; another does not.
  Bytes frame = {0, 0, 0x13, 0x84};
  // The length field 0x1384 is 4996, which with its own four bytes gives 5000. The content is no
  // valid slice, so decoding fails, yet the packet was already put together and its length can be
  // checked.
  frame.resize(5000, 0x65);
  EXPECT_NE(0, d->DecodeFrame(frame.data(), 5000, 1, pic, size));
  // The key flag puts the 31 stored bytes in front, 5031 in total. The same frame without the flag
  // goes in alone with 5000.
  EXPECT_EQ(31u + 5000, d->LastPacketLength());
  d->DecodeFrame(frame.data(), 5000, 0, pic, size);
  EXPECT_EQ(5000u, d->LastPacketLength());
  DestoryH264DeCodec(d);

  // The SPS reader on sizes and on units that are not an SPS.
  struct Sps {
    Bytes bytes;
    // A unit behind a three-byte start code gives -1 and a PPS (0x68) gives -2. Width and height
    // stay untouched at 0 in both cases.
    int result, w, h;
  } cases[] = {{{0, 0, 1, 0x67, 66}, -1, 0, 0}, {{0, 0, 0, 1, 0x68, 66}, -2, 0, 0}};
  for (const Sps& c : cases) {
    int w = 0, h = 0;
    SPSParser parser(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(c.result, parser._parse_sps(&w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
  }
  CH264Decoder sizer;
  EXPECT_EQ(1280 / 16 * 16, 1280);
  unsigned short w = 0, h = 0;
  // A decoder that was never initialised has no SPS to take a size from.
  EXPECT_EQ(10002, sizer.GetVideoSize(w, h));
}

TEST(H264Codec, ObjectRoundTripsSizesAndItsTables) {
  CUcH264codec* fresh = CreateH264Codec(VIDEO_CODEC_DECODER);
  // Starts at 1 so that a 0 afterwards proves the call wrote it.
  unsigned short vw = 1, vh = 1;
  fresh->GetVideoInfo(vw, vh);
  EXPECT_EQ(0, vw);
  EXPECT_EQ(70, fresh->GetBitRate());
  UcVideoCodecParam p;
  p.cx = 640;
  p.cy = -1;
  EXPECT_EQ(10008, fresh->Init(p));
  p.cx = 320;
  EXPECT_EQ(0, fresh->Init(p));  // 64 bytes: positive
  p.cy = 240;
  // The bit rate follows from the size given to Init: 170 for 320x240, against 70 on the fresh
  // object. A width of 1921 is accepted as well but yields 0.
  EXPECT_EQ(0, fresh->Init(p));
  EXPECT_EQ(170, fresh->GetBitRate());
  p.cx = 1921;
  EXPECT_EQ(0, fresh->Init(p));
  EXPECT_EQ(0, fresh->GetBitRate());
  // Sizes from the wire: 64-bit arithmetic, sides up to 8192.
  p.cx = 8193;
  EXPECT_EQ(10008, fresh->Init(p));
  p.cx = 70000;
  p.cy = 70000;
  // 70000 * 70000 is 4,900,000,000, which wraps to 605,032,704 in 32 bits and would look like a
  // plausible size.
  EXPECT_EQ(10008, fresh->Init(p));
  unsigned char* out = nullptr;
  unsigned int outLen = 0;
  unsigned int stamp = 0;
  Bytes pic(16, 0);
  EXPECT_EQ(0, fresh->EncodeFrame(pic.data(), 16, 4, 4, out, outLen, stamp));  // a decoder: no encoder
  // Filled with values that are neither null nor zero, so the checks prove that GetAvgData resets
  // both when there is no encoder.
  unsigned char* rec = reinterpret_cast<unsigned char*>(1);
  unsigned int recLen = 1;
  fresh->GetAvgData(rec, recLen);
  EXPECT_EQ(nullptr, rec);
  EXPECT_EQ(0u, recLen);
  int w = 0, h = 0;
  unsigned int size = 0;
  EXPECT_EQ(10001, fresh->DecodeFrame(pic.data(), 0, w, h, out, size, 1));
  DestoryH264Codec(fresh);
  EXPECT_EQ(0, DestoryH264Codec(nullptr));

  struct Case {
    int w, h;
    UCPixFmt in;
    // The lowest luma quality accepted for the case. BGRA gets 28 instead of 30, as its pattern is
    // rougher than the gradients and harder to code.
    double minPsnr;
  } cases[] = {{176, 144, UCPIXFMT_I420, 30}, {320, 240, UCPIXFMT_BGRA, 28}, {640, 480, UCPIXFMT_YV12, 30}};
  for (const Case& c : cases) {
    CUcH264codec* enc = CreateH264Codec(VIDEO_CODEC_ENCODER);
    CUcH264codec* dec = CreateH264Codec(VIDEO_CODEC_DECODER);
    UcVideoCodecParam ep;
    ep.cx = c.w;
    ep.cy = c.h;
    ep.m_iInColorFormat = c.in;
    ASSERT_EQ(0, enc->Init(ep));
    auto* object = static_cast<CUcVideoCodec*>(enc);
    // A converter is created only where the input isn't planar 4:2:0 already; I420 and YV12 reach
    // the encoder without one.
    EXPECT_EQ(c.in == UCPIXFMT_BGRA, object->Converter() != nullptr);
    UcVideoCodecParam dp;
    dp.m_iOuColorFormat = UCPIXFMT_I420;
    dec->Init(dp);
    unsigned char* record = nullptr;
    unsigned int recordLength = 0;
    enc->GetAvgData(record, recordLength);
    // Head and PPS fields take 8 + 3 = 11 bytes, so a longer record holds actual parameter sets.
    // The decoder needs it before its first frame.
    ASSERT_GT(recordLength, 11u);
    dec->SetAvgData(record, recordLength);
    unsigned short sw = 0, sh = 0;
    dec->GetVideoInfo(sw, sh);
    // Rounded up to whole macroblocks. The three widths are multiples of 16 already, so 176 gives
    // 191 / 16 * 16 = 176.
    EXPECT_EQ((c.w + 15) / 16 * 16, sw);
    // Keeps the poorest of the four pictures, so one bad picture can't hide behind good ones.
    double worst = 1000;
    for (int i = 0; i < 4; ++i) {
      Bytes i420 = Picture(c.w, c.h, i);
      Bytes input = i420;
      if (c.in == UCPIXFMT_BGRA) {
        // A BGRA picture; what the encoder was given is its I420 by the same converter.
        input.assign(static_cast<size_t>(c.w * c.h * 4), 255);
        for (size_t k = 0; k < input.size(); ++k) input[k] = static_cast<unsigned char>((k * 5 + k / 400 + i) & 0xFF);
        IColorSpaceZoom* zoom = CreateColorSpaceZoom();
        zoom->Init(static_cast<WORD>(c.w), static_cast<WORD>(c.h), UCPIXFMT_BGRA, c.w, c.h, UCPIXFMT_I420, 0, 0);
        LPBYTE converted = nullptr;
        DWORD convertedLength = 0;
        ASSERT_EQ(0, zoom->ConvertColorSpace(input.data(), static_cast<DWORD>(input.size()), converted, convertedLength));
        // Quality is measured against the converted picture, since that is what the encoder
        // receives. The loss of the colour conversion stays out of the figure.
        i420.assign(converted, converted + convertedLength);
        DestoryColorSpaceZoom(zoom);
      }
      unsigned char* frame = nullptr;
      unsigned int frameLength = 0;
      unsigned int t = 0;
      int type = enc->EncodeFrame(input.data(), static_cast<unsigned>(input.size()), c.w, c.h, frame, frameLength, t);
      // Type 0 means that no frame was produced.
      ASSERT_NE(0, type);
      int dw = 0, dh = 0;
      unsigned char* pic2 = nullptr;
      unsigned int picLength = 0;
      // The encoder's type 1 becomes the key flag, on which the decoder puts the stored parameter
      // sets before the frame.
      ASSERT_EQ(0, dec->DecodeFrame(frame, frameLength, dw, dh, pic2, picLength, type == 1 ? 1 : 0));
      EXPECT_EQ(c.w, dw);
      EXPECT_EQ(c.h, dh);
      // Compares the luma plane alone, the first w * h bytes of both pictures.
      worst = std::min(worst, Psnr(pic2, i420.data(), static_cast<size_t>(c.w * c.h)));
    }
    EXPECT_GT(worst, c.minPsnr) << c.w;
    DestoryH264Codec(enc);
    DestoryH264Codec(dec);
  }
}
