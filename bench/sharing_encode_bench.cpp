// The sharing encoder per picture beside the ffmpeg program with the same x264 settings (keyint
// 180, QP 31, baseline, one thread, no B-frames, one reference, diamond search), in CPU seconds a
// picture: a pulled 24-bit desktop of 1920x1080 (coded at 1440x800, so ffmpeg's -vf scale counts
// against our scaler) and of 1280x720. Both encode the same 60 pictures of a moving pattern.
// The watching side: our sharing decoder (to YUYV) over the 1440x800 stream beside ffmpeg
// decoding the same stream to YUYV, in CPU seconds a picture (at 5 fps, 10 % of a core is 20 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/modules/as/h264_for_as.h"
#include "tools/media_interop/run_program.h"

namespace {

// Fewer than the 180 of ffmpeg's -g, so the key interval never runs out within one encode. It is
// also the divisor that turns a whole encode into a cost per picture.
constexpr int kPictures = 60;

// One directory for the whole program, made on first use. The peers share it, so each file written
// there needs its own name.
const media_interop::TempDir& Dir() {
  static media_interop::TempDir dir;
  return dir;
}

// Picture n of the pattern: 24-bit BGR rows, bottom-up, as the desktop capture hands them.
std::vector<uint8_t> Picture(int w, int h, int n) {
  // Rows are packed without padding: 1280 x 720 takes 2764800 bytes.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 3];
      // Each picture shifts the pattern by 4 pixels across and 2 along the rows, so consecutive
      // pictures differ by a steady motion.
      const int u = x + 4 * n, v = y + 2 * n;
      // Blue is a checkerboard of 40 pixel squares. In picture 0 the pixel at 0,0 gives 0 + 0,
      // even, so 30; the one at 40,0 gives 1 + 0, odd, so 230.
      px[0] = static_cast<uint8_t>(((u / 40 + v / 40) & 1) ? 230 : 30);
      // Green is a fine texture that moves with the squares; the cast keeps the low byte.
      px[1] = static_cast<uint8_t>(u ^ v);
      // Red uses x rather than u, so this ramp stands still while the rest moves. It runs from 0
      // to 254, with 127 at x = 960 of 1920.
      px[2] = static_cast<uint8_t>((x * 255) / w);
    }
  return p;
}

// Holds one size at a time, about 373 MB for 1920x1080, and tells sizes apart by width alone, so
// two sizes of one width must not be mixed. Asking for another width rebuilds the set in place,
// and pictures reached through an earlier reference are gone.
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
    // A new encoder for every iteration, so each encode begins without earlier pictures to refer
    // to. It is made before the clock is read, which keeps its set-up out of the figure.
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
    // The time reported is for one picture, not for the set: 0.6 s of CPU for 60 pictures gives 10
    // ms.
    state.SetIterationTime((bench_support::ProcessCpuSeconds() - cpu0) / kPictures);
    state.counters["coded_w"] = encoder.CodedWidth();
    state.counters["coded_h"] = encoder.CodedHeight();
  }
}

void EncodePeer(benchmark::State& state, int w, int h) {
  // The width in the name keeps the files of the two sizes apart.
  const std::string raw = Dir().Path() + "/desktop" + std::to_string(w) + ".bgr";
  {
    // The enclosing block closes the stream, so all bytes are in the file before ffmpeg opens it.
    std::ofstream out(raw, std::ios::binary);
    for (auto& picture : Pictures(w, h))
      out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  }
  int cw = 0, ch = 0;
  // Takes the coded size from the engine's own rule, so that ffmpeg encodes as many pixels as our
  // encoder does.
  h264_coderbase::CodedSize(w, h, true, cw, ch);
  // The pictures are bottom-up while ffmpeg reads raw video from the top row down, hence the flip.
  // For 1920x1080 the filter becomes "vflip,scale=1440:800"; where the coded size equals the input
  // no scaler is added.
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

// The 1080 pictures encoded once: the record and the frames as the decoder takes them.
struct Stream {
  std::string record;
  std::vector<std::pair<std::string, unsigned char>> frames;  // bytes, key
};
// Encodes once and keeps the result for both watching cases and their repetitions. The frames or
// the record can come back empty when the encoder fails, so callers check for that before use.
const Stream& Shared1080() {
  static Stream stream;
  if (!stream.frames.empty()) return stream;
  H264_ENCODER encoder(VIDEO_CODEC_ENCODER, 5, 1920, 1080, 1);
  for (auto& picture : Pictures(1920, 1080)) {
    unsigned char* out = nullptr;
    unsigned int outLen = 0, stamp = 0;
    unsigned char key = 0;
    // A picture that yields no bytes is left out, so there can be fewer than 60 frames. That is
    // why the watching cases divide by the number of frames. The bytes are copied before the next
    // encode call.
    if (encoder.encode(out, outLen, picture.data(), static_cast<unsigned>(picture.size()), key, stamp) && outLen)
      stream.frames.emplace_back(std::string(reinterpret_cast<char*>(out), outLen), key);
  }
  unsigned char* record = nullptr;
  unsigned int length = 0;
  if (encoder.GetAVC(record, length)) stream.record.assign(reinterpret_cast<char*>(record), length);
  return stream;
}

// The record's SPS and PPS (one each) behind start codes; empty when it is cut short.
std::string ParameterSets(const std::string& r) {
  // The explicit length matters: built from the literal alone, the string would end at the first
  // zero byte and be empty.
  const std::string start("\0\0\0\1", 4);
  if (r.size() < 8) return {};
  // The SPS length is two bytes, high byte first: 0x00 0x19 means 25. The casts stop a byte of
  // 0x80 or more from being extended as a negative number.
  const size_t sps = (static_cast<uint8_t>(r[6]) << 8) | static_cast<uint8_t>(r[7]);
  // After the SPS come one count byte and the two bytes of the PPS length; all three must be
  // present before they are read.
  if (r.size() < 8 + sps + 3) return {};
  const size_t pps = (static_cast<uint8_t>(r[9 + sps]) << 8) | static_cast<uint8_t>(r[10 + sps]);
  // With an SPS of 25 bytes and a PPS of 4 the record needs 11 + 25 + 4 = 40 bytes, and the result
  // is 4 + 25 + 4 + 4 = 37 bytes long.
  if (r.size() < 11 + sps + pps) return {};
  return start + r.substr(8, sps) + start + r.substr(11 + sps, pps);
}

void BM_Watch1440_Ours(benchmark::State& state) {
  const Stream& stream = Shared1080();
  if (stream.frames.empty() || stream.record.empty()) return state.SkipWithError("nothing was encoded");
  for (auto _ : state) {
    // The decoder is opened at the coded size of the 1920x1080 pictures, not at their own. It gets
    // the record before any frame, and both steps come before the clock is read.
    H264_DECODER decoder(VIDEO_CODEC_DECODER, 5, 1440, 800, 0);
    std::string record = stream.record;
    if (!decoder.SetAVC(reinterpret_cast<unsigned char*>(record.data()), static_cast<unsigned>(record.size())))
      return state.SkipWithError("the record was refused");
    const double cpu0 = bench_support::ProcessCpuSeconds();
    int decoded = 0;
    for (const auto& [bytes, key] : stream.frames) {
      // decode takes a pointer it could write through, and the stream is shared with the other
      // case and later repetitions, so each frame is passed as a copy. The copying falls within
      // the measured time.
      std::string frame = bytes;
      unsigned char* out = nullptr;
      unsigned int outLen = 0;
      if (decoder.decode(out, outLen, reinterpret_cast<unsigned char*>(frame.data()),
                         static_cast<unsigned>(frame.size()), key) && outLen)
        ++decoded;
    }
    // Divides by the frames handed in, whether or not each gave a picture; the decoded counter
    // shows how many did.
    state.SetIterationTime((bench_support::ProcessCpuSeconds() - cpu0) / static_cast<double>(stream.frames.size()));
    state.counters["decoded"] = decoded;
  }
}

void BM_Watch1440_Peer(benchmark::State& state) {
  const Stream& stream = Shared1080();
  std::string annexB = ParameterSets(stream.record);
  if (stream.frames.empty() || annexB.empty()) return state.SkipWithError("nothing was encoded");
  for (const auto& frame : stream.frames) {
    std::string out(frame.first.size() + 64, '\0');
    // The converter writes into the buffer first, and the length it returns then trims the buffer.
    // The 64 spare bytes leave room for output longer than the input.
    out.resize(static_cast<size_t>(H264ConvMp4ToAnnexBByFrame(frame.first.data(), static_cast<int>(frame.first.size()),
                                                              out.data(), static_cast<int>(out.size()))));
    annexB += out;
  }
  const std::string path = Dir().Path() + "/shared1440.h264";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before ffmpeg reads it.
  std::ofstream(path, std::ios::binary) << annexB;
  for (auto _ : state) {
    const double cpu0 = bench_support::ChildCpuSeconds();
    // Options placed before -i apply to the input, so -threads 1 here limits the decoder.
    media_interop::ProgramResult r = media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error",
                                                                "-threads", "1", "-f", "h264", "-i", path, "-pix_fmt",
                                                                "yuyv422", "-f", "null", "-"});
    if (r.status != 0) return state.SkipWithError(r.err.c_str());
    state.SetIterationTime((bench_support::ChildCpuSeconds() - cpu0) / static_cast<double>(stream.frames.size()));
  }
}

void BM_Encode1080_Ours(benchmark::State& state) { EncodeOurs(state, 1920, 1080); }
void BM_Encode1080_Peer(benchmark::State& state) { EncodePeer(state, 1920, 1080); }
void BM_Encode720_Ours(benchmark::State& state) { EncodeOurs(state, 1280, 720); }
void BM_Encode720_Peer(benchmark::State& state) { EncodePeer(state, 1280, 720); }

}  // namespace

// Each repetition calls the function again for one full encode, and the library prints mean,
// median and deviation over the five. Cases run in the order registered: keeping the sizes grouped
// means the picture set is rebuilt only when the width changes.
BENCHMARK(BM_Encode1080_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode1080_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode720_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Encode720_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The first of these to run also encodes the shared stream, before its clock starts.
BENCHMARK(BM_Watch1440_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Watch1440_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
