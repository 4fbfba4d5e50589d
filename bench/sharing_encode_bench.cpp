// The sharing encoder per picture beside the ffmpeg program with the same x264 settings (keyint
// 180, QP 31, baseline, one thread, no B-frames, one reference, diamond search), in CPU seconds a
// picture: a pulled 24-bit desktop of 1920x1080 (coded at 1440x800, so ffmpeg's -vf scale counts
// against our scaler) and of 1280x720. Both encode the same 60 pictures of a moving pattern.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/modules/as/h264_for_as.h"
#include "tools/media_interop/run_program.h"

namespace {

constexpr int kPictures = 60;

const media_interop::TempDir& Dir() {
  static media_interop::TempDir dir;
  return dir;
}

// Picture n of the pattern: 24-bit BGR rows, bottom-up, as the desktop capture hands them.
std::vector<uint8_t> Picture(int w, int h, int n) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 3];
      const int u = x + 4 * n, v = y + 2 * n;
      px[0] = static_cast<uint8_t>(((u / 40 + v / 40) & 1) ? 230 : 30);
      px[1] = static_cast<uint8_t>(u ^ v);
      px[2] = static_cast<uint8_t>((x * 255) / w);
    }
  return p;
}

std::vector<std::vector<uint8_t>>& Pictures(int w, int h) {
  static std::vector<std::vector<uint8_t>> pictures;
  static int made = 0;
  if (made != w) {
    pictures.clear();
    for (int n = 0; n < kPictures; ++n) pictures.push_back(Picture(w, h, n));
    made = w;
  }
  return pictures;
}

void EncodeOurs(benchmark::State& state, int w, int h) {
  auto& pictures = Pictures(w, h);
  for (auto _ : state) {
    H264_ENCODER encoder(VIDEO_CODEC_ENCODER, 5, w, h, 1);
    if (!encoder.Inited()) return state.SkipWithError("the encoder did not start");
    const double cpu0 = bench_support::ProcessCpuSeconds();
    for (auto& picture : pictures) {
      unsigned char* out = nullptr;
      unsigned int outLen = 0, stamp = 0;
      unsigned char key = 0;
      encoder.encode(out, outLen, picture.data(), static_cast<unsigned>(picture.size()), key, stamp);
      benchmark::DoNotOptimize(out);
    }
    state.SetIterationTime((bench_support::ProcessCpuSeconds() - cpu0) / kPictures);
    state.counters["coded_w"] = encoder.CodedWidth();
    state.counters["coded_h"] = encoder.CodedHeight();
  }
}

void EncodePeer(benchmark::State& state, int w, int h) {
  const std::string raw = Dir().Path() + "/desktop" + std::to_string(w) + ".bgr";
  {
    std::ofstream out(raw, std::ios::binary);
    for (auto& picture : Pictures(w, h))
      out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  }
  int cw = 0, ch = 0;
  h264_coderbase::CodedSize(w, h, true, cw, ch);
  std::string filter = "vflip";
  if (cw != w || ch != h) filter += ",scale=" + std::to_string(cw) + ":" + std::to_string(ch);
  for (auto _ : state) {
    const double cpu0 = bench_support::ChildCpuSeconds();
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
         std::to_string(w) + "x" + std::to_string(h), "-r", "5", "-i", raw, "-vf", filter, "-pix_fmt", "yuv420p",
         "-c:v", "libx264", "-profile:v", "baseline", "-qp", "31", "-g", "180", "-keyint_min", "150", "-refs", "1",
         "-me_method", "dia", "-me_range", "15", "-bf", "0", "-threads", "1", "-x264-params",
         "rc-lookahead=0:sync-lookahead=0", "-f", "null", "-"});
    if (r.status != 0) return state.SkipWithError(r.err.c_str());
    state.SetIterationTime((bench_support::ChildCpuSeconds() - cpu0) / kPictures);
  }
}

void BM_Encode1080_Ours(benchmark::State& state) { EncodeOurs(state, 1920, 1080); }
void BM_Encode1080_Peer(benchmark::State& state) { EncodePeer(state, 1920, 1080); }
void BM_Encode720_Ours(benchmark::State& state) { EncodeOurs(state, 1280, 720); }
void BM_Encode720_Peer(benchmark::State& state) { EncodePeer(state, 1280, 720); }

}  // namespace

BENCHMARK(BM_Encode1080_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode1080_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode720_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode720_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
