// Recorded QVGA video streams as the engine's send channel packs them, shared by the video
// benchmarks: sixteen users' 15 fps streams of a moving picture, and ffmpeg's CPU seconds for
// decoding the same streams to YUYV with one thread. Header-only.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_codec.h"
#include "engine/media/video/video_channel_mgr.h"
#include "engine/media/video/video_send_channel.h"

namespace recorded_video {

using Bytes = std::vector<unsigned char>;

constexpr int kTileW = 320, kTileH = 240, kTileFps = 15;

// A moving picture: a gradient that slides by frame, with a bright square that walks.
inline Bytes MovingI420(int w, int h, int n, int seed) {
  Bytes b(static_cast<size_t>(w) * h * 3 / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool square = ((x - 3 * n - seed * 7) & 63) < 16 && ((y - n - seed * 5) & 63) < 16;
      b[static_cast<size_t>(y) * w + x] =
          square ? 235 : static_cast<unsigned char>((x + 2 * n + seed * 13) * 200 / w + (y % 32));
    }
  for (size_t i = static_cast<size_t>(w) * h; i < b.size(); ++i)
    b[i] = static_cast<unsigned char>(110 + (i / 7 + static_cast<size_t>(n + seed)) % 32);
  return b;
}

struct Packet {
  unsigned short type = 0;
  Bytes bytes;
};

// One user's stream of `frames` frames as the send channel packs it: the configuration packet, then each frame
// behind a 12-byte RTP head with its sequence number and millisecond time stamp.
inline std::vector<Packet> RecordStream(int seed, int frames) {
  std::vector<Packet> out;
  CUcH264codec* encoder = CreateH264Codec(VIDEO_CODEC_ENCODER);
  UcVideoCodecParam param;
  param.cx = kTileW;
  param.cy = kTileH;
  param.m_iKeyInterval = 300;
  param.m_iMinKeyInterval = 150;
  param.m_iFps = kTileFps;
  param.m_iInColorFormat = UCPIXFMT_I420;
  param.m_iQP = 3;
  param.bitrate = 500;
  if (encoder->Init(param) != 0) return out;
  for (int i = 0; i < frames; ++i) {
    Bytes frame = MovingI420(kTileW, kTileH, i, seed);
    unsigned char* data = nullptr;
    unsigned int length = 0;
    const unsigned int stamp = static_cast<unsigned>(i * 1000 / kTileFps);
    unsigned int codecStamp = stamp;
    const int type = encoder->EncodeFrame(frame.data(), static_cast<unsigned>(frame.size()), kTileW, kTileH, data,
                                          length, codecStamp);
    if (out.empty()) {
      unsigned char* record = nullptr;
      unsigned int recordLength = 0;
      encoder->GetAvgData(record, recordLength);
      CDataPackage* config = nullptr;
      CVideoParam::video_avg_encode(config, kTileW, kTileH, static_cast<unsigned short>((3 << 12) | kTileFps),
                                    std::string(reinterpret_cast<char*>(record), recordLength));
      const std::string flat = config->FlattenPackage();
      config->DestroyPackage();
      out.push_back({8, Bytes(flat.begin(), flat.end())});
    }
    if (type == VIDEO_FRAME_NONE || length == 0) continue;
    const uint16_t seq = static_cast<uint16_t>(out.size());
    Packet p;
    p.type = (type == VIDEO_FRAME_KEY || type == VIDEO_FRAME_KEY2) ? 4 : 5;
    p.bytes = {0x80, 0x62, static_cast<unsigned char>(seq >> 8), static_cast<unsigned char>(seq),
               static_cast<unsigned char>(stamp >> 24), static_cast<unsigned char>(stamp >> 16),
               static_cast<unsigned char>(stamp >> 8), static_cast<unsigned char>(stamp), 0, 0, 0,
               static_cast<unsigned char>(seed)};
    p.bytes.insert(p.bytes.end(), data, data + length);
    out.push_back(p);
  }
  DestoryH264Codec(encoder);
  return out;
}

// ffmpeg's user and system CPU seconds for one stream file, or a negative value.
inline double FfmpegCpu(const std::string& file) {
  const std::string command = "ffmpeg -hide_banner -nostdin -threads 1 -benchmark -f h264 -i " + file +
                              " -pix_fmt yuyv422 -f null - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double utime = -1, stime = 0;
  char line[1024];
  while (fgets(line, sizeof(line), pipe)) {
    const char* at = strstr(line, "bench: utime=");
    if (at) sscanf(at, "bench: utime=%lfs stime=%lfs", &utime, &stime);
  }
  pclose(pipe);
  return utime < 0 ? -1 : utime + stime;
}

// ffmpeg's CPU seconds for the streams, written once as Annex B files; negative when ffmpeg did
// not report them.
inline double FfmpegDecodeCpu(const std::vector<std::vector<Packet>>& streams) {
  char dir[] = "/tmp/video_bench_XXXXXX";
  if (!mkdtemp(dir)) return -1;
  std::vector<std::string> files;
  for (size_t u = 0; u < streams.size(); ++u) {
    Bytes annexB;
    for (const Packet& p : streams[u]) {
      Bytes in = p.type == 8 ? Bytes(p.bytes.begin() + 8, p.bytes.end()) : Bytes(p.bytes.begin() + 12, p.bytes.end());
      Bytes a(in.size() + 64);
      const int n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(in.data()), static_cast<int>(in.size()),
                                               reinterpret_cast<char*>(a.data()), static_cast<int>(a.size()));
      if (n > 0) annexB.insert(annexB.end(), a.begin(), a.begin() + n);
    }
    files.push_back(std::string(dir) + "/user" + std::to_string(u) + ".h264");
    FILE* f = fopen(files.back().c_str(), "wb");
    if (f) {
      fwrite(annexB.data(), 1, annexB.size(), f);
      fclose(f);
    }
  }
  double cpu = 0;
  for (const std::string& file : files) {
    const double c = FfmpegCpu(file);
    cpu = c < 0 || cpu < 0 ? -1 : cpu + c;
  }
  for (const std::string& file : files) unlink(file.c_str());
  rmdir(dir);
  return cpu;
}

}  // namespace recorded_video
