// Helpers of the video engine's tests: frames with their marks, the packets of the send
// channel taken apart again (record, frames, Annex B), a decoder over them, and the test body
// that runs on the engine main thread with a fake clock and stepped workers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/video/video_engine_types.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_codec.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/video/stepped_workers.h"
#include "tests/support/video/synthetic_camera.h"
#include "tools/media_interop/run_program.h"

namespace video_test {

using Bytes = std::vector<uint8_t>;

// An I420 picture of the synthetic pattern with its marks.
inline Bytes MarkedI420(int width, int height, uint32_t counter, uint32_t stamp = 0) {
  Bytes bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  corvane_test::FrameMarks marks;
  marks.counter = counter;
  marks.stamp = stamp;
  corvane_test::DrawBgra(bgra.data(), width, height, 0, marks);
  return corvane_test::BgraToI420(bgra.data(), width, height);
}

inline VideoParam I420Param(int width, int height) {
  VideoParam p;
  p.Width = width;
  p.Height = height;
  p.PixFmt = UCPIXFMT_I420;
  p.BitCount = 16;
  return p;
}

// A capture request of the given size and rate.
inline VideoCaptureParam Request(int w, int h, int fps) {
  VideoCaptureParam p;
  p.Width = w;
  p.Height = h;
  p.Fps = fps;
  return p;
}

// From now on the engine's own packets come back to it as the given user's.
inline void LoopBack(corvane_test::TestVideoEngineSink& sink, IVideoEngine* engine, long long user) {
  sink.onPacket = [engine, user](unsigned short type, const CDataPackage& package) {
    CDataPackage* copy = package.DuplicatePackage();
    engine->VideoData(type, user, *copy);
    copy->DestroyPackage();
  };
}

inline Bytes Flat(const CDataPackage& package) {
  std::string s = package.FlattenPackage();
  return Bytes(s.begin(), s.end());
}

// A heap package holding bytes; the caller frees it with DestroyPackage.
inline CDataPackage* Package(const Bytes& bytes) {
  auto* p = new CDataPackage(static_cast<unsigned>(bytes.size()), nullptr, CDataPackage::DUPLICATED);
  p->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return p;
}

struct Packet {
  unsigned short flag = 0;
  Bytes bytes;
};

// The send channel's sink: takes every packet, or refuses while refusing is set.
class PacketSink : public IUcSendChannelSink {
 public:
  int OnEncodedPacket(unsigned short flag, const CDataPackage& package) override {
    ++offers;
    if (refusing) return 10013;
    packets.push_back({flag, Flat(package)});
    return 0;
  }
  std::vector<unsigned short> Flags() const {
    std::vector<unsigned short> f;
    for (const Packet& p : packets) f.push_back(p.flag);
    return f;
  }
  std::vector<Packet> packets;
  bool refusing = false;
  int offers = 0;
};

inline uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
         p[3];
}

// The record of a configuration packet (after its 8-byte head).
inline Bytes RecordOf(const Packet& p) {
  if (p.bytes.size() < 8) return {};
  const size_t len = p.bytes[6] | (p.bytes[7] << 8);
  if (p.bytes.size() < 8 + len) return {};
  return Bytes(p.bytes.begin() + 8, p.bytes.begin() + 8 + static_cast<long>(len));
}

// The frame of a frame packet (after its 12-byte RTP head).
inline Bytes FrameOf(const Packet& p) {
  return p.bytes.size() > 12 ? Bytes(p.bytes.begin() + 12, p.bytes.end()) : Bytes();
}

// Record and frames in start-code form, one stream.
inline Bytes ToAnnexB(const std::vector<Packet>& packets) {
  Bytes out;
  for (const Packet& p : packets) {
    Bytes in = p.flag == 8 ? RecordOf(p) : FrameOf(p);
    Bytes a(in.size() + 16);
    int n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(in.data()), static_cast<int>(in.size()),
                                       reinterpret_cast<char*>(a.data()), static_cast<int>(a.size()));
    out.insert(out.end(), a.begin(), a.begin() + n);
  }
  return out;
}

struct Decoded {
  uint32_t counter = 0;
  bool readable = false;
  bool key = false;
  int width = 0, height = 0;
  Bytes picture;  // I420
};

// Decodes the frame packets with the codec object, opened from each configuration packet.
inline std::vector<Decoded> DecodePackets(const std::vector<Packet>& packets) {
  std::vector<Decoded> out;
  CUcH264codec* codec = nullptr;
  for (const Packet& p : packets) {
    if (p.flag == 8) {
      DestoryH264Codec(codec);
      codec = CreateH264Codec(VIDEO_CODEC_DECODER);
      UcVideoCodecParam param;
      param.m_iOuColorFormat = UCPIXFMT_I420;
      codec->Init(param);
      Bytes record = RecordOf(p);
      codec->SetAvgData(record.data(), static_cast<unsigned>(record.size()));
      continue;
    }
    if (!codec) continue;
    Bytes frame = FrameOf(p);
    int w = 0, h = 0;
    unsigned char* pic = nullptr;
    unsigned int size = 0;
    if (codec->DecodeFrame(frame.data(), static_cast<unsigned>(frame.size()), w, h, pic, size, p.flag == 4) != 0 ||
        !size)
      continue;
    Decoded d;
    d.key = p.flag == 4;
    d.width = w;
    d.height = h;
    d.picture.assign(pic, pic + size);
    corvane_test::FrameMarks marks;
    d.readable = corvane_test::ReadMarks(pic, w, h, w, marks);
    d.counter = marks.counter;
    out.push_back(d);
  }
  DestoryH264Codec(codec);
  return out;
}

inline double PsnrBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += d * d;
  }
  if (sum == 0) return 1000;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(n) / sum);
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A test on the engine main thread, with the fake clock and stepped workers: Run advances the
// clock in steps of stepMs, runs one pass of every worker and pumps the main thread each step.
class MainThreadTest : public ::testing::Test {
 protected:
  MainThreadTest() { CThreadManager::Instance(); }
  void Step(int stepMs = 5) {
    clock.AdvanceMs(stepMs);
    workers.StepAll();
    HeartBeat();
  }
  void Run(int ms, int stepMs = 5) {
    for (int done = 0; done < ms; done += stepMs) Step(stepMs);
  }

  corvane_test::FakeClock clock;
  corvane_test::SteppedWorkers workers;
};

}  // namespace video_test
