// The video engine beside what it is built on, in one run:
// - capture fan-out: a BGRA 1280x720 camera frame to I420 640x480 through the capture and its
//   one consumer, beside a bare sws_scale of the same frame;
// - sixteen QVGA tiles: sixteen users' recorded 15 fps streams played in real time to the receive
//   channels (decode and YUYV on the three decode threads), as process CPU per wall second,
//   beside ffmpeg -threads 1 -benchmark decoding the same streams to YUYV; with the render
//   lateness (delivery to renderer) at p95 and the deepest receive queue;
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
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "bench/bench_support.h"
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

const std::vector<std::vector<Packet>>& Streams() {
  static const std::vector<std::vector<Packet>> streams = [] {
    std::vector<std::vector<Packet>> s;
    for (int u = 0; u < kUsers; ++u) s.push_back(recorded_video::RecordStream(u, kTileFrames));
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

TileFigures PlayTiles() {
  const auto& streams = Streams();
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

// Ours and ffmpeg in turn, three rounds, the least CPU of each: the machine's other load only
// ever adds.
struct TileResult {
  TileFigures ours;
  double peerCpu = -1;
};

const TileResult& Tiles() {
  static const TileResult result = [] {
    TileResult r;
    for (int round = 0; round < kRounds; ++round) {
      TileFigures f = PlayTiles();
      if (round == 0 || f.cpu < r.ours.cpu) r.ours = f;
      const double peer = recorded_video::FfmpegDecodeCpu(Streams());
      if (peer >= 0 && (r.peerCpu < 0 || peer < r.peerCpu)) r.peerCpu = peer;
    }
    return r;
  }();
  return result;
}

void BM_Tiles16_Ours(benchmark::State& state) {
  Quiet();
  const TileFigures& f = Tiles().ours;
  for (auto _ : state) state.SetIterationTime(f.cpu);
  state.counters["core_share"] = f.cpu / f.wall;
  state.counters["pictures"] = static_cast<double>(f.pictures);
  state.counters["frames"] = static_cast<double>(f.frames);
  state.counters["late_p95_ms"] = f.lateP95;
  state.counters["queue_max"] = static_cast<double>(f.deepest);
  if (f.odd) state.SkipWithError("a picture was not YUYV at its size");
}

void BM_Tiles16_Peer(benchmark::State& state) {
  Quiet();
  const double cpu = Tiles().peerCpu;
  if (cpu < 0) {
    state.SkipWithError("ffmpeg did not report its time");
    return;
  }
  for (auto _ : state) state.SetIterationTime(cpu);
}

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
BENCHMARK(BM_Send_Ours)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Send_Peer)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
