// The video engine beside what it is built on, in one run:
// - capture fan-out: a BGRA 1280x720 camera frame to I420 640x480 through the capture and its
//   one consumer, beside a bare sws_scale of the same frame;
// - sixteen QVGA tiles: sixteen users' recorded 15 fps streams played in real time to the receive
//   channels (decode and YUYV on the three decode threads), as process CPU per wall second,
//   beside ffmpeg -threads 1 -benchmark decoding the same streams to YUYV; with the render
//   lateness (delivery to renderer) at p95 and the deepest receive queue. Two sets: the engine
//   encoder's streams (one configuration record each), and the sixteen-tile meeting's cameras
//   (libx264 baseline of marks_y4m frames, a key picture each second, sent by the pre-encoded
//   path with a configuration record before every key frame);
// - the send path at 640x480 15 fps, 1280x720 30 fps and 320x240 15 fps (a meeting's camera),
//   fed by a camera twice as fast: the process CPU beside the x264 wrapper alone on the frames
//   the channel encoded, at the same rate, and the capture-to-packet latency at p50 and p99
//   (the 50 ms send timer included).
// The CPU comparisons report CPU seconds as their time, so the ratio is the CPU ratio. For the
// fan-out and the tiles ours and the peer run in turn three times and the least CPU of each
// counts; the send path runs five alternating rounds and reports the medians with the spread
// (the lowest and highest per-round ratio, and each side's range over its median).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <libyuv/convert_from.h>

#include "bench/bench_support.h"
#include "tests/support/video/pre_encoded_source.h"
#include "tools/media_interop/run_program.h"
#include "bench/recorded_video_streams.h"
#include "engine/media/audio/av_util.h"
#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/video/video_capture_mgr.h"
#include "engine/media/video/video_channel_mgr.h"
#include "engine/media/video/video_device.h"
#include "engine/media/video/video_send_channel.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;
using SteadyClock = std::chrono::steady_clock;

using bench_support::ProcessCpuSeconds;
void Quiet() { bench_support::QuietEngine(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

VideoParam I420Param(int w, int h) {
  VideoParam p;
  p.Width = w;
  p.Height = h;
  p.PixFmt = UCPIXFMT_I420;
  p.BitCount = 12;
  return p;
}

// ---- capture fan-out ----

constexpr int kCamW = 1280, kCamH = 720, kFanW = 640, kFanH = 480;

Bytes BgraFrame() {
  Bytes b(static_cast<size_t>(kCamW) * kCamH * 4);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>((i * 7 + (i / 5120) * 3) & 0xFF);
  return b;
}

class NullConsumer : public IVideoDataSink {
 public:
  int OnVideoData(const VideoParam& param, void* data, int len) override {
    benchmark::DoNotOptimize(data);
    last = param;
    bytes = len;
    return 0;
  }
  VideoParam last;
  int bytes = 0;
};

void BM_CaptureFanOut_Ours(benchmark::State& state) {
  Quiet();
  Bytes frame = BgraFrame();
  CVideoDevice device(nullptr);
  CaptureSink capture(&device);
  VideoCaptureParam request;
  request.Width = kFanW;
  request.Height = kFanH;
  request.Fps = 30;
  unsigned char changed = 0;
  capture.SetParam(request, changed);
  NullConsumer consumer;
  capture.AddExternalSink(&consumer);
  VideoParam param;
  param.Width = kCamW;
  param.Height = kCamH;
  param.PixFmt = UCPIXFMT_BGRA;
  param.Stride = kCamW * 4;
  param.BitCount = 32;
  for (auto _ : state) capture.OnVideoData(param, frame.data(), static_cast<int>(frame.size()));
  capture.RemoveExternalSink(&consumer);
  if (consumer.last.Width != kFanW || consumer.bytes != kFanW * kFanH * 3 / 2) state.SkipWithError("wrong output");
  state.SetItemsProcessed(state.iterations());
}

void BM_CaptureFanOut_Peer(benchmark::State& state) {
  Bytes frame = BgraFrame();
  Bytes out(static_cast<size_t>(kFanW) * kFanH * 3 / 2);
  SwsContext* sws = sws_getContext(kCamW, kCamH, AV_PIX_FMT_BGRA, kFanW, kFanH, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr);
  uint8_t* sp[4];
  int sl[4];
  uint8_t* dp[4];
  int dl[4];
  av_image_fill_arrays(sp, sl, frame.data(), AV_PIX_FMT_BGRA, kCamW, kCamH, 1);
  av_image_fill_arrays(dp, dl, out.data(), AV_PIX_FMT_YUV420P, kFanW, kFanH, 1);
  for (auto _ : state) benchmark::DoNotOptimize(sws_scale(sws, sp, sl, 0, kCamH, dp, dl));
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}

// ---- sixteen tiles ----

constexpr int kRounds = 3;  // ours and the peer in turn; the least CPU of each counts
constexpr int kTileFrames = 90, kUsers = 16;
using recorded_video::kTileFps;
using recorded_video::kTileH;
using recorded_video::kTileW;
using recorded_video::MovingI420;
using recorded_video::Packet;

using Streams = std::vector<std::vector<Packet>>;

const Streams& EncoderStreams() {
  static const Streams streams = [] {
    Streams s;
    for (int u = 0; u < kUsers; ++u) s.push_back(recorded_video::RecordStream(u, kTileFrames));
    return s;
  }();
  return streams;
}

Packet RtpPacket(unsigned short type, uint16_t seq, unsigned int stamp, int user, const unsigned char* data,
                 size_t length) {
  Packet p;
  p.type = type;
  p.bytes = {0x80, 0x62, static_cast<unsigned char>(seq >> 8), static_cast<unsigned char>(seq),
             static_cast<unsigned char>(stamp >> 24), static_cast<unsigned char>(stamp >> 16),
             static_cast<unsigned char>(stamp >> 8), static_cast<unsigned char>(stamp), 0, 0, 0,
             static_cast<unsigned char>(user)};
  p.bytes.insert(p.bytes.end(), data, data + length);
  return p;
}

// One member's camera of the sixteen-tile meeting: marks_y4m's frames with counter base
// (user + 1) x 100000 through ffmpeg's libx264 as the meeting makes them, then packed as the
// pre-encoded send path packs them: the configuration record (type 8) before each key frame.
// Empty when python3 or ffmpeg fails.
std::vector<Packet> CameraStream(int user, const std::string& dir) {
  const std::string y4m = dir + "/marks.y4m", file = dir + "/member" + std::to_string(user) + ".h264";
  media_interop::ProgramResult marks = media_interop::RunProgram(
      {"python3", MARKS_Y4M, "--width", std::to_string(kTileW), "--height", std::to_string(kTileH), "--fps",
       std::to_string(kTileFps), "--seconds", std::to_string(kTileFrames / kTileFps), "--base",
       std::to_string((user + 1) * 100000)});
  if (marks.status != 0) return {};
  if (FILE* f = fopen(y4m.c_str(), "wb")) {
    fwrite(marks.out.data(), 1, marks.out.size(), f);
    fclose(f);
  }
  media_interop::ProgramResult made =
      media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", y4m, "-c:v",
                                 "libx264", "-profile:v", "baseline", "-threads", "1", "-x264-params",
                                 "keyint=15:min-keyint=15:scenecut=0", "-f", "h264", file});
  unlink(y4m.c_str());
  if (made.status != 0) return {};
  corvane_test::PreEncodedSource source(file);
  unlink(file.c_str());
  std::vector<Packet> out;
  H264_Context ctx = {};
  uint16_t seq = 0;
  unsigned int frame = 0;
  for (const auto& picture : source.Pictures()) {
    ctx.restart = 1;  // the slices of one picture make one frame
    int length = 0;
    VIDEO_FRAME_TYPE kind = VIDEO_FRAME_NONE;
    for (const auto& unit : picture.units)
      for (const Bytes& nal : corvane_test::PreEncodedSource::NalUnits(unit.bytes)) {
        Bytes u = {0, 0, 0, 1};
        u.insert(u.end(), nal.begin(), nal.end());
        VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
        const int n = H264_write_nalu_flv(&ctx, &type, u.data(), static_cast<int>(u.size()));
        if (type != VIDEO_FRAME_NONE) {
          kind = type;
          length = n;
        } else if (n > 0) {  // the PPS finished the record
          CDataPackage* config = nullptr;
          CVideoParam::video_avg_encode(
              config, kTileW, kTileH, static_cast<unsigned short>(kTileFps),
              std::string(reinterpret_cast<char*>(ctx.record), static_cast<size_t>(n)));
          const std::string flat = config->FlattenPackage();
          config->DestroyPackage();
          out.push_back({8, Bytes(flat.begin(), flat.end())});
        }
      }
    if (length > 0)
      out.push_back(RtpPacket(kind == VIDEO_FRAME_KEY ? 4 : 5, seq++, frame * 1000 / kTileFps, user,
                              ctx.frame, static_cast<size_t>(length)));
    ++frame;
  }
  delete[] ctx.frame;
  return out;
}

const Streams& CameraStreams() {
  static const Streams streams = [] {
    Streams s;
    char dir[] = "/tmp/video_bench_cameras_XXXXXX";
    if (!mkdtemp(dir)) return s;
    for (int u = 0; u < kUsers; ++u) {
      s.push_back(CameraStream(u, dir));
      if (s.back().empty()) {
        s.clear();
        break;
      }
    }
    rmdir(dir);
    return s;
  }();
  return streams;
}

// Notes when each picture arrives; the n-th picture answers the n-th frame delivered.
class TileRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override {
    benchmark::DoNotOptimize(data);
    std::lock_guard<std::mutex> guard(lock);
    if (param.PixFmt != UCPIXFMT_YUYV || size != kTileW * kTileH * 2) ++odd;
    shown.push_back(SteadyClock::now());
    return 0;
  }
  std::mutex lock;
  std::vector<SteadyClock::time_point> delivered;
  std::vector<SteadyClock::time_point> shown;
  int odd = 0;
};

struct TileFigures {
  double cpu = 0, wall = 0, lateP95 = 0;
  size_t pictures = 0, frames = 0, deepest = 0;
  int odd = 0;
};

TileFigures PlayTiles(const Streams& streams) {
  TileFigures f;
  std::vector<TileRenderer> renderers(kUsers);
  {
    CUcVideoChannelMgr mgr;
    mgr.Init();
    for (int u = 0; u < kUsers; ++u) mgr.BindRender(100 + u, &renderers[static_cast<size_t>(u)], 0);
    const double cpu0 = ProcessCpuSeconds();
    const auto start = SteadyClock::now();
    auto deliver = [&](int u, const Packet& p) {
      CDataPackage package(static_cast<unsigned>(p.bytes.size()), reinterpret_cast<const char*>(p.bytes.data()), 0,
                           static_cast<unsigned>(p.bytes.size()));
      if (p.type != 8) {
        TileRenderer& r = renderers[static_cast<size_t>(u)];
        std::lock_guard<std::mutex> guard(r.lock);
        r.delivered.push_back(SteadyClock::now());
      }
      mgr.VideoData(p.type, 100 + u, package);
    };
    for (int u = 0; u < kUsers; ++u) deliver(u, streams[static_cast<size_t>(u)][0]);
    for (size_t i = 1;; ++i) {
      bool any = false;
      std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i - 1) * 1000000 / kTileFps));
      for (int u = 0; u < kUsers; ++u) {
        const auto& s = streams[static_cast<size_t>(u)];
        if (i < s.size()) {
          deliver(u, s[i]);
          any = true;
        }
      }
      for (size_t n = 0; n < mgr.ChannelCount(); ++n)
        if (CUcVideoChannel* c = mgr.GetChannelAndAddRef(static_cast<int>(n))) {
          f.deepest = std::max(f.deepest, c->QueueLength());
          c->Release();
        }
      if (!any) break;
    }
    // Until the last pictures are out, a second at most.
    for (int k = 0; k < 1000; ++k) {
      bool done = true;
      for (TileRenderer& r : renderers) {
        std::lock_guard<std::mutex> guard(r.lock);
        done = done && r.shown.size() >= r.delivered.size();
      }
      if (done) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    f.cpu = ProcessCpuSeconds() - cpu0;
    f.wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    for (int u = 0; u < kUsers; ++u) mgr.UnbindRender(100 + u);
  }
  std::vector<double> lateness;
  for (TileRenderer& r : renderers) {
    std::lock_guard<std::mutex> guard(r.lock);
    f.frames += r.delivered.size();
    f.pictures += r.shown.size();
    f.odd += r.odd;
    for (size_t k = 0; k < r.shown.size() && k < r.delivered.size(); ++k)
      lateness.push_back(std::chrono::duration<double, std::milli>(r.shown[k] - r.delivered[k]).count());
  }
  f.lateP95 = Percentile(lateness, 0.95);
  return f;
}

// The same library with nothing around it: one FFmpeg decoder per stream, set up once and kept
// (one thread, FFmpeg's defaults), each frame rewritten with start codes as a file holds it, each
// picture repacked into YUYV straight from the decoder's planes by the engine's libyuv routine.
// CPU seconds for all streams; negative when a decoder does not open. Paced, each user's n-th
// frame is decoded at n / 15 s, as the frames come to a receiver, so that the library meets the
// same cold caches between frames; otherwise they are decoded back to back.
double BareDecodeCpu(const Streams& streams, bool paced) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  std::vector<AVCodecContext*> decoders;
  for (size_t u = 0; u < streams.size(); ++u) {
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (c) c->thread_count = 1;
    if (!c || avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      for (AVCodecContext*& d : decoders) avcodec_free_context(&d);
      return -1;
    }
    decoders.push_back(c);
  }
  AVFrame* picture = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  Bytes in(1 << 20), yuyv(static_cast<size_t>(kTileW) * kTileH * 2);
  size_t shown = 0;
  const double cpu0 = ProcessCpuSeconds();
  const auto start = SteadyClock::now();
  for (size_t i = 0;; ++i) {
    bool any = false;
    if (paced)
      std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i) * 1000000 / kTileFps));
    for (size_t u = 0; u < streams.size(); ++u) {
      if (i >= streams[u].size()) continue;
      any = true;
      const Packet& p = streams[u][i];
      const bool config = p.type == 8;
      const size_t skip = config ? 8 : 12;
      const int n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(p.bytes.data() + skip),
                                               static_cast<int>(p.bytes.size() - skip),
                                               reinterpret_cast<char*>(in.data()),
                                               static_cast<int>(in.size() - AV_INPUT_BUFFER_PADDING_SIZE));
      if (n <= 0) continue;
      memset(in.data() + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
      packet->data = in.data();
      packet->size = n;
      if (avcodec_send_packet(decoders[u], packet) < 0) continue;
      while (avcodec_receive_frame(decoders[u], picture) == 0) {
        libyuv::I420ToYUY2(picture->data[0], picture->linesize[0], picture->data[1], picture->linesize[1],
                           picture->data[2], picture->linesize[2], yuyv.data(), kTileW * 2, picture->width,
                           picture->height);
        benchmark::DoNotOptimize(yuyv.data());
        ++shown;
      }
    }
    if (!any) break;
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  packet->data = nullptr;
  packet->size = 0;
  av_packet_free(&packet);
  av_frame_free(&picture);
  for (AVCodecContext*& d : decoders) avcodec_free_context(&d);
  return shown > 0 ? cpu : -1;
}

// Ours and ffmpeg in turn, three rounds, the least CPU of each: the machine's other load only
// ever adds.
struct TileResult {
  TileFigures ours;
  double peerCpu = -1;
  double bareCpu = -1, pacedCpu = -1;  // BareDecodeCpu back to back and paced, the least of the rounds
};

TileResult RunTiles(const Streams& streams) {
  TileResult r;
  for (int round = 0; round < kRounds; ++round) {
    TileFigures f = PlayTiles(streams);
    if (round == 0 || f.cpu < r.ours.cpu) r.ours = f;
    const double peer = recorded_video::FfmpegDecodeCpu(streams);
    if (peer >= 0 && (r.peerCpu < 0 || peer < r.peerCpu)) r.peerCpu = peer;
    const double bare = BareDecodeCpu(streams, false);
    if (bare >= 0 && (r.bareCpu < 0 || bare < r.bareCpu)) r.bareCpu = bare;
    const double paced = BareDecodeCpu(streams, true);
    if (paced >= 0 && (r.pacedCpu < 0 || paced < r.pacedCpu)) r.pacedCpu = paced;
  }
  return r;
}

const TileResult& Tiles() {
  static const TileResult result = RunTiles(EncoderStreams());
  return result;
}

const TileResult& CameraTiles() {
  static const TileResult result = RunTiles(CameraStreams());
  return result;
}

void ReportOurs(benchmark::State& state, const TileResult& r) {
  const TileFigures& f = r.ours;
  for (auto _ : state) state.SetIterationTime(f.cpu);
  state.counters["core_share"] = f.cpu / f.wall;
  state.counters["pictures"] = static_cast<double>(f.pictures);
  state.counters["frames"] = static_cast<double>(f.frames);
  state.counters["late_p95_ms"] = f.lateP95;
  state.counters["queue_max"] = static_cast<double>(f.deepest);
  if (f.odd) state.SkipWithError("a picture was not YUYV at its size");
}

void ReportPeer(benchmark::State& state, const TileResult& r) {
  if (r.peerCpu < 0) {
    state.SkipWithError("ffmpeg did not report its time");
    return;
  }
  for (auto _ : state) state.SetIterationTime(r.peerCpu);
}

void BM_Tiles16_Ours(benchmark::State& state) {
  Quiet();
  ReportOurs(state, Tiles());
}
void BM_Tiles16_Peer(benchmark::State& state) {
  Quiet();
  ReportPeer(state, Tiles());
}

bool CamerasMade(benchmark::State& state) {
  Quiet();
  if (!CameraStreams().empty()) return true;
  state.SkipWithError("python3 or ffmpeg did not make the camera streams");
  return false;
}

void BM_Tiles16Cameras_Ours(benchmark::State& state) {
  if (CamerasMade(state)) ReportOurs(state, CameraTiles());
}
void BM_Tiles16Cameras_Peer(benchmark::State& state) {
  if (CamerasMade(state)) ReportPeer(state, CameraTiles());
}
// The bare library beside the same run: ffmpeg's own figure above holds its start-up, which is
// as large as the decoding of these small streams. Back to back it is the library's floor; paced
// as a receiver gets the frames, it is the like-for-like peer.
void ReportBare(benchmark::State& state, bool paced) {
  if (!CamerasMade(state)) return;
  const double cpu = paced ? CameraTiles().pacedCpu : CameraTiles().bareCpu;
  if (cpu < 0) {
    state.SkipWithError("the bare decoder did not decode the camera streams");
    return;
  }
  for (auto _ : state) state.SetIterationTime(cpu);
}
void BM_Tiles16Cameras_BareLibavcodec(benchmark::State& state) { ReportBare(state, false); }
void BM_Tiles16Cameras_BareLibavcodecPaced(benchmark::State& state) { ReportBare(state, true); }

// ---- the send path ----

struct SendCase {
  int w, h, fps;
};
const SendCase kSend[] = {{640, 480, 15}, {1280, 720, 30}, {320, 240, 15}};
constexpr int kSendSeconds = 4;
constexpr int kPatterns = 30;

class TimedSink : public IUcSendChannelSink {
 public:
  int OnEncodedPacket(unsigned short flag, const CDataPackage& package) override {
    if (flag != 4 && flag != 5) return 0;
    unsigned char head[8];
    if (package.Peek(head, sizeof(head), 0) != 0) return 0;
    const uint32_t ts = (static_cast<uint32_t>(head[4]) << 24) | (static_cast<uint32_t>(head[5]) << 16) |
                        (static_cast<uint32_t>(head[6]) << 8) | head[7];
    arrivals.push_back({ts, CUtilFunction::GetRelativeTimeStamp()});
    return 0;
  }
  std::vector<std::pair<uint32_t, uint32_t>> arrivals;  // (encode stamp, arrival), relative ms
};

std::vector<Bytes> SendPatterns(const SendCase& c) {
  std::vector<Bytes> frames;
  for (int i = 0; i < kPatterns; ++i) frames.push_back(MovingI420(c.w, c.h, i, 0));
  return frames;
}

struct SendFigures {
  double cpu = 0, wall = 0, p50 = 0, p99 = 0;
  size_t encoded = 0;
  std::vector<size_t> pictures;  // the camera frame each packet holds, by its index
};

// The channel fed by a camera at twice its rate, its timer run by this thread's heartbeat.
SendFigures RunSendChannel(const SendCase& c, const std::vector<Bytes>& frames) {
  SendFigures f;
  TimedSink sink;
  std::vector<uint32_t> pushes;  // relative ms of each camera frame
  {
    CUcVideoSendChannel channel(&sink);
    channel.StartSend(c.fps);
    std::atomic<bool> stop{false};
    const double cpu0 = ProcessCpuSeconds();
    const auto start = SteadyClock::now();
    std::thread camera([&] {
      const VideoParam param = I420Param(c.w, c.h);
      for (int i = 0; !stop.load(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i) * 500000 / c.fps));
        const Bytes& frame = frames[static_cast<size_t>(i) % frames.size()];
        pushes.push_back(CUtilFunction::GetRelativeTimeStamp());
        channel.OnVideoData(param, const_cast<unsigned char*>(frame.data()), static_cast<int>(frame.size()));
      }
    });
    while (SteadyClock::now() - start < std::chrono::seconds(kSendSeconds)) {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.store(true);
    camera.join();
    channel.StopSend();
    f.cpu = ProcessCpuSeconds() - cpu0;
    f.wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  // A packet's picture is the newest camera frame at its encode stamp.
  std::vector<double> latency;
  for (const auto& [ts, arrival] : sink.arrivals) {
    auto it = std::upper_bound(pushes.begin(), pushes.end(), ts);
    if (it == pushes.begin()) continue;
    latency.push_back(static_cast<double>(arrival - *(it - 1)));
    f.pictures.push_back(static_cast<size_t>(it - 1 - pushes.begin()));
  }
  f.encoded = sink.arrivals.size();
  f.p50 = Percentile(latency, 0.5);
  f.p99 = Percentile(latency, 0.99);
  return f;
}

// The x264 wrapper alone, set up as the send channel sets it up, on the camera frames the
// channel encoded, at fps.
double RunWrapper(const SendCase& c, const std::vector<Bytes>& frames, const std::vector<size_t>& pictures) {
  CUcH264codec* encoder = CreateH264Codec(VIDEO_CODEC_ENCODER);
  UcVideoCodecParam param;
  param.cx = c.w;
  param.cy = c.h;
  param.m_iKeyInterval = 300;
  param.m_iMinKeyInterval = 150;
  param.m_iFps = c.fps;
  param.m_iInColorFormat = UCPIXFMT_I420;
  param.m_iQP = 0;
  param.bitrate = 500;
  const double cpu0 = ProcessCpuSeconds();
  encoder->Init(param);
  bool adjust = true;
  encoder->SetOption(VIDEO_CODEC_OPT_BANDWIDTH_ADJUST, &adjust);
  const auto start = SteadyClock::now();
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i) * 1000000 / c.fps));
    const Bytes& frame = frames[pictures[i] % frames.size()];
    unsigned char* out = nullptr;
    unsigned int length = 0;
    unsigned int stamp = static_cast<unsigned>(i);
    encoder->EncodeFrame(const_cast<unsigned char*>(frame.data()), static_cast<unsigned>(frame.size()), c.w, c.h, out, length, stamp);
    benchmark::DoNotOptimize(out);
  }
  DestoryH264Codec(encoder);
  return ProcessCpuSeconds() - cpu0;
}

struct SendResult {
  SendFigures ours;  // the round of median CPU
  double peerCpu = 0;  // the median
  double ratioLow = 0, ratioMedian = 0, ratioHigh = 0;  // per round, ours over the peer
  double oursRange = 0, peerRange = 0;  // (highest - lowest) / median
};
constexpr int kSendRounds = 5;

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

double RangeOverMedian(const std::vector<double>& v) {
  const auto [low, high] = std::minmax_element(v.begin(), v.end());
  const double median = Median(v);
  return median > 0 ? (*high - *low) / median : 0;
}

const SendResult& Send(int index) {
  static std::map<int, SendResult> results;
  auto it = results.find(index);
  if (it != results.end()) return it->second;
  const SendCase& c = kSend[index];
  const std::vector<Bytes> frames = SendPatterns(c);
  SendResult r;
  std::vector<SendFigures> ours;
  std::vector<double> oursCpu, peerCpu, ratios;
  for (int round = 0; round < kSendRounds; ++round) {
    ours.push_back(RunSendChannel(c, frames));
    peerCpu.push_back(RunWrapper(c, frames, ours.back().pictures));
    oursCpu.push_back(ours.back().cpu);
    ratios.push_back(peerCpu.back() > 0 ? oursCpu.back() / peerCpu.back() : 0);
  }
  std::vector<size_t> order(ours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return oursCpu[a] < oursCpu[b]; });
  r.ours = ours[order[order.size() / 2]];
  r.peerCpu = Median(peerCpu);
  r.ratioMedian = Median(ratios);
  r.ratioLow = *std::min_element(ratios.begin(), ratios.end());
  r.ratioHigh = *std::max_element(ratios.begin(), ratios.end());
  r.oursRange = RangeOverMedian(oursCpu);
  r.peerRange = RangeOverMedian(peerCpu);
  return results.emplace(index, r).first->second;
}

void BM_Send_Ours(benchmark::State& state) {
  Quiet();
  const SendResult& r = Send(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(r.ours.cpu);
  state.counters["encoded"] = static_cast<double>(r.ours.encoded);
  state.counters["core_share"] = r.ours.cpu / r.ours.wall;
  state.counters["latency_p50_ms"] = r.ours.p50;
  state.counters["latency_p99_ms"] = r.ours.p99;
  state.counters["round_ratio_median"] = r.ratioMedian;
  state.counters["round_ratio_low"] = r.ratioLow;
  state.counters["round_ratio_high"] = r.ratioHigh;
  state.counters["cpu_range_over_median"] = r.oursRange;
}

void BM_Send_Peer(benchmark::State& state) {
  Quiet();
  const SendResult& r = Send(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(r.peerCpu);
  state.counters["cpu_range_over_median"] = r.peerRange;
}

}  // namespace

BENCHMARK(BM_CaptureFanOut_Ours);
BENCHMARK(BM_CaptureFanOut_Peer);
BENCHMARK(BM_Tiles16_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16Cameras_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16Cameras_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16Cameras_BareLibavcodec)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16Cameras_BareLibavcodecPaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Send_Ours)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Send_Peer)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
