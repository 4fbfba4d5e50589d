// Colour conversion: the swscale path held against the ffmpeg program's scale filter on the
// same FFmpeg, the table-driven 5:6:5 paths against vectors worked out by hand, and the
// converters' errors; libyuv gives a second opinion by PSNR.
#include <gtest/gtest.h>
#include <libyuv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/kernel/color_space_zoom.h"
#include "engine/media/kernel/yuv_rgb565.h"
#include "tests/support/log_capture.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A smooth picture with some detail: gradients plus a checker, the same for every format.
Bytes Picture(size_t bytes, unsigned seed) {
  Bytes b(bytes);
  // Values are a fixed function of index and seed, so a failure repeats exactly. With seed 0, byte
  // 4 is 4 * 7 = 28, and byte 5 is 35 plus the checker's 40, which is 75. The mask wraps the ramp
  // at 256, leaving hard edges for the scaler to handle.
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>((i * 7 + (i / 97) * 13 + seed * 31 + ((i / 5) % 2) * 40) & 0xFF);
  return b;
}

// Ties the engine's format code to the pixel format name ffmpeg knows for the same byte layout.
// The planar 4:2:0 formats count 1.5 bytes a pixel, so a 64x48 input of that kind is 4608 bytes.
struct Format {
  UCPixFmt code;
  const char* ffmpeg;
  double bytesPerPixel;
};

// I420 and YV12 share the reference yuv420p: the converter is expected to read both codes with U
// before V, so a swapped plane order for YV12 would fail here.
const Format kInputs[] = {
    {UCPIXFMT_BGR24, "bgr24", 3}, {UCPIXFMT_RGBA, "rgba", 4}, {UCPIXFMT_BGRA, "bgra", 4},
    {UCPIXFMT_YUYV, "yuyv422", 2}, {UCPIXFMT_UYVY, "uyvy422", 2}, {UCPIXFMT_NV12, "nv12", 1.5},
    {UCPIXFMT_NV21, "nv21", 1.5}, {UCPIXFMT_I420, "yuv420p", 1.5}, {UCPIXFMT_YV12, "yuv420p", 1.5},
};
// The reference for RGB565 is the big-endian variant, so the scaled path must write the high byte
// of each pixel first.
const Format kOutputs[] = {
    {UCPIXFMT_YUYV, "yuyv422", 2}, {UCPIXFMT_BGR24, "bgr24", 3}, {UCPIXFMT_RGBA, "rgba", 4},
    {UCPIXFMT_RGB24, "rgb24", 3},  {UCPIXFMT_RGB565, "rgb565be", 2},
};

// Runs one conversion through the factory and the interface, as a client would. An empty result
// stands for a refused Init or a refused conversion, so callers test for emptiness before they
// compare. The pixels are copied before the converter is destroyed, because out is a pointer it
// handed back and not memory this function owns.
Bytes Convert(UCPixFmt from, int w, int h, UCPixFmt to, int w2, int h2, bool flip, const Bytes& in) {
  IColorSpaceZoom* zoom = CreateColorSpaceZoom();
  Bytes result;
  if (zoom->Init(static_cast<WORD>(w), static_cast<WORD>(h), from, w2, h2, to, flip, 0) == 0) {
    LPBYTE out = nullptr;
    DWORD outLen = 0;
    if (zoom->ConvertColorSpace(const_cast<LPBYTE>(in.data()), static_cast<DWORD>(in.size()), out, outLen) == 0)
      result.assign(out, out + outLen);
  }
  // Reached after a refused Init too, so no path through the helper leaves the converter behind.
  DestoryColorSpaceZoom(zoom);
  return result;
}

// A file that can't be opened reads as an empty vector; the comparison then fails on the size.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Produces the reference picture. The file names stay the same from call to call, which is why the
// command carries -y to overwrite them. Raw video has no header, so pixel format and size must
// stand before -i for ffmpeg to interpret the input.
Bytes Ffmpeg(const media_interop::TempDir& dir, const char* from, int w, int h, const char* to, int w2, int h2,
             bool flip, const Bytes& in) {
  {
    // The inner scope closes the stream, so all bytes have reached the file before ffmpeg opens
    // it.
    std::ofstream f(dir.File("in.raw"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
  }
  // A flipped 32x24 conversion to I420 gives "vflip,scale=32:24:flags=bicubic,format=yuv420p". The
  // flip comes before the scaling because the converter's flip concerns the source rows, and
  // bicubic must match the converter's own filter for the small tolerances to hold.
  std::string filter = std::string(flip ? "vflip," : "") + "scale=" + std::to_string(w2) + ":" + std::to_string(h2) +
                       ":flags=bicubic,format=" + to;
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", from, "-s",
       std::to_string(w) + "x" + std::to_string(h), "-i", dir.File("in.raw"), "-vf", filter, "-f", "rawvideo",
       dir.File("out.raw")});
  // EXPECT and not ASSERT: the fatal macros return without a value, which a function returning
  // Bytes doesn't allow.
  EXPECT_EQ(0, r.status) << r.err;
  return ReadFile(dir.File("out.raw"));
}

// Pictures of unequal size yield 1048576, far above the 255 two bytes can differ by, so no
// tolerance lets them pass. The subtraction happens in int and can't wrap.
int MaxDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return 1 << 20;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Peak signal to noise ratio in decibels over all bytes; b must be at least as long as a. A mean
// squared error of about 6.5 comes to 40 dB. Equal pictures would divide by zero, so they get
// 1000, which no differing pair can reach.
double Psnr(const Bytes& a, const Bytes& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  if (sum == 0) return 1000;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// A picture without hard edges, so that different scaling filters give nearly the same result. At
// 320x240 the luma runs from 16 to 16 + 199 + 19 = 234 and the chroma from 100 to 179.
Bytes I420Gradient(int w, int h) {
  Bytes b(static_cast<size_t>(w * h * 3 / 2));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[static_cast<size_t>(y * w + x)] = static_cast<unsigned char>(16 + (x * 200 / w + y * 20 / h));
  for (int i = w * h; i < w * h * 3 / 2; ++i) b[static_cast<size_t>(i)] = static_cast<unsigned char>(100 + (i % w) / 4);
  return b;
}

}  // namespace

TEST(ColorAgainstFfmpeg, InputFormatsToI420MatchTheScaleFilter) {
  // Without ffmpeg the test is skipped, so a machine lacking it stays green. Where
  // CORVANE_REQUIRE_PEERS is set, whatever its value, the missing program is a failure instead.
  if (!media_interop::ProgramAvailable("ffmpeg")) {
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: ffmpeg";
    GTEST_SKIP() << "peer missing: ffmpeg";
  }
  media_interop::TempDir dir;
  const int w = 64, h = 48;
  for (const Format& f : kInputs) {
    // One size shrinks and one enlarges the 64x48 source. Both are even in each direction, which
    // keeps the halved chroma planes whole.
    for (auto size : {std::pair<int, int>{32, 24}, std::pair<int, int>{80, 60}}) {
      Bytes in = Picture(static_cast<size_t>(w * h * f.bytesPerPixel), static_cast<unsigned>(f.code));
      bool flip = f.code == UCPIXFMT_BGR24;  // stored bottom-up: converted flipped
      Bytes ours = Convert(f.code, w, h, UCPIXFMT_I420, size.first, size.second, flip, in);
      Bytes ref = Ffmpeg(dir, f.ffmpeg, w, h, "yuv420p", size.first, size.second, flip, in);
      // Checked apart from the comparison, since MaxDifference finds two empty pictures equal.
      ASSERT_FALSE(ours.empty()) << f.ffmpeg;
      // One level of difference is allowed per byte, chroma planes included.
      EXPECT_LE(MaxDifference(ours, ref), 1) << f.ffmpeg << " to " << size.first;
    }
  }
}

TEST(ColorAgainstFfmpeg, I420ToOutputFormatsMatchTheScaleFilter) {
  if (!media_interop::ProgramAvailable("ffmpeg")) {
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: ffmpeg";
    GTEST_SKIP() << "peer missing: ffmpeg";
  }
  media_interop::TempDir dir;
  const int w = 64, h = 48;
  Bytes in = Picture(static_cast<size_t>(w * h * 3 / 2), 3);
  for (const Format& f : kOutputs) {
    // 48x36 differs from the source size, so RGB565 takes the scaling path here and not the
    // table-driven converter that serves equal sizes.
    Bytes ours = Convert(UCPIXFMT_I420, w, h, f.code, 48, 36, false, in);
    Bytes ref = Ffmpeg(dir, "yuv420p", w, h, f.ffmpeg, 48, 36, false, in);
    ASSERT_FALSE(ours.empty()) << f.ffmpeg;
    EXPECT_LE(MaxDifference(ours, ref), 1) << f.ffmpeg;
  }
  // Codes 12 and 16 are read alike.
  EXPECT_EQ(Convert(UCPIXFMT_I420, w, h, UCPIXFMT_RGB24, 32, 24, false, in),
            Convert(UCPIXFMT_YV12, w, h, UCPIXFMT_RGB24, 32, 24, false, in));
}

// The renderers' conversion, I420 to YUYV at one size, goes to libyuv's repacking and keeps the
// pixels of ffmpeg's unscaled conversion (a QVGA tile whose chroma differs from row to row),
// upright and flipped; a scaled one stays with swscale.
TEST(ColorAgainstFfmpeg, SameSizeI420ToYuyvIsRepackedAsFfmpegConvertsIt) {
  if (!media_interop::ProgramAvailable("ffmpeg")) {
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: ffmpeg";
    GTEST_SKIP() << "peer missing: ffmpeg";
  }
  media_interop::TempDir dir;
  const int w = 320, h = 240;
  Bytes in = Picture(static_cast<size_t>(w * h * 3 / 2), 5);
  {
    std::ofstream f(dir.File("tile.raw"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
  }
  for (bool flip : {false, true}) {
    Bytes ours = Convert(UCPIXFMT_I420, w, h, UCPIXFMT_YUYV, w, h, flip, in);
    // swscale's unscaled converter, which the fast flags take at one size. One filter thread: in
    // slices the converter packs chroma otherwise.
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-filter_threads", "1", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
         std::to_string(w) + "x" + std::to_string(h), "-i", dir.File("tile.raw"), "-vf",
         std::string(flip ? "vflip," : "") + "scale=flags=fast_bilinear,format=yuyv422", "-f", "rawvideo",
         dir.File("tile.yuyv")});
    ASSERT_EQ(0, r.status) << r.err;
    // YUYV takes two bytes a pixel: 320 * 240 * 2 = 153600.
    ASSERT_EQ(static_cast<size_t>(w * h * 2), ours.size());
    // The tolerance is two levels here, one more than for the scaled conversions. A missing output
    // file reads as empty and fails through the size check in MaxDifference.
    EXPECT_LE(MaxDifference(ours, ReadFile(dir.File("tile.yuyv"))), 2) << "flip " << flip;
  }
  // Repacking needs a planar 4:2:0 source, equal sizes and a YUYV target together. Each of the
  // three false rows breaks exactly one of these: the size, then the source format, then the
  // target format.
  struct Case {
    UCPixFmt from;
    int w2, h2;
    UCPixFmt to;
    bool repacks;
  } cases[] = {{UCPIXFMT_I420, w, h, UCPIXFMT_YUYV, true},
               {UCPIXFMT_YV12, w, h, UCPIXFMT_YUYV, true},
               {UCPIXFMT_I420, w / 2, h / 2, UCPIXFMT_YUYV, false},
               {UCPIXFMT_BGRA, w, h, UCPIXFMT_YUYV, false},
               {UCPIXFMT_I420, w, h, UCPIXFMT_RGB24, false}};
  for (const Case& c : cases) {
    CUcVideoColorZoom zoom;
    ASSERT_EQ(0, zoom.Init(static_cast<WORD>(w), static_cast<WORD>(h), c.from, c.w2, c.h2, c.to, 0, 0));
    EXPECT_EQ(c.repacks, zoom.RepacksYuyv()) << c.from << " to " << c.to << " at " << c.w2;
  }
}

TEST(ColorSpaceZoom, TheWrapperPicksTheConverterAndRefusesWhatTheTableLacks) {
  // Must exist before the converter is created, or the constructor's log line would go uncounted.
  corvane_test::LogCapture log;
  IColorSpaceZoom* zoom = CreateColorSpaceZoom();
  EXPECT_EQ(1u, log.Count("CUcVideoColorZoomWrapper::CUcVideoColorZoomWrapper()"));
  auto* wrapper = static_cast<CUcVideoColorZoomWrapper*>(zoom);
  LPBYTE out = nullptr;
  DWORD outLen = 0;
  // Large enough for the biggest source used below, so a refusal for length comes only where a
  // test passes a shorter length on purpose.
  Bytes in(640 * 480 * 4, 128);
  EXPECT_EQ(10001, zoom->ConvertColorSpace(in.data(), static_cast<DWORD>(in.size()), out, outLen));  // no Init
  // The same object is initialised again and again, and each Init picks the converter anew. Equal
  // sizes with an RGB565 target select the table-driven one, for which IsNormal is false; the
  // scaled request after it goes back to the general one.
  EXPECT_EQ(0, zoom->Init(640, 480, UCPIXFMT_I420, 640, 480, UCPIXFMT_RGB565, 0, 0));
  EXPECT_FALSE(wrapper->IsNormal());
  EXPECT_EQ(1u, log.Count("CUcVideoColorZoomWrapper create 565"));
  EXPECT_EQ(0, zoom->Init(640, 480, UCPIXFMT_I420, 320, 240, UCPIXFMT_RGB565, 0, 0));
  EXPECT_TRUE(wrapper->IsNormal());
  // A refused Init doesn't leave the earlier 320x240 setup in force: the conversion that follows
  // must fail as well and log why.
  EXPECT_EQ(10001, zoom->Init(64, 48, UCPIXFMT_I420, 64, 48, UCPIXFMT_BGRA, 0, 0));
  // Clears the lines of the Init calls, so the count below covers the refused conversion alone.
  log.Clear();
  EXPECT_EQ(10001, zoom->ConvertColorSpace(in.data(), static_cast<DWORD>(in.size()), out, outLen));
  EXPECT_EQ(1u, log.Count("m_pSwscale"));
  // RGB565 is refused as a source, and in the next case UYVY as a target, although both are
  // accepted on the other side.
  EXPECT_EQ(10001, zoom->Init(64, 48, UCPIXFMT_RGB565, 64, 48, UCPIXFMT_I420, 0, 0));
  EXPECT_EQ(10001, zoom->Init(64, 48, UCPIXFMT_UYVY, 64, 48, UCPIXFMT_UYVY, 0, 0));
  // An input shorter than one source picture is refused, on both paths.
  EXPECT_EQ(0, zoom->Init(64, 48, UCPIXFMT_BGRA, 32, 24, UCPIXFMT_I420, 0, 0));
  // One BGRA picture is 64 * 48 * 4 = 12288 bytes. One byte less is refused and the exact length
  // passes, which pins the boundary.
  EXPECT_EQ(10001, zoom->ConvertColorSpace(in.data(), 64 * 48 * 4 - 1, out, outLen));
  EXPECT_EQ(0, zoom->ConvertColorSpace(in.data(), 64 * 48 * 4, out, outLen));
  EXPECT_EQ(32u * 24 * 3 / 2, outLen);
  EXPECT_EQ(0, zoom->Init(64, 48, UCPIXFMT_I420, 64, 48, UCPIXFMT_RGB565, 0, 0));
  // The same boundary for the table-driven converter: a 64x48 I420 picture has 4608 bytes, and
  // 4607 are refused.
  EXPECT_EQ(10001, zoom->ConvertColorSpace(in.data(), 64 * 48 * 3 / 2 - 1, out, outLen));
  EXPECT_EQ(10001, zoom->Init(0, 48, UCPIXFMT_I420, 0, 48, UCPIXFMT_RGB565, 0, 0));  // no area
  // At two bytes a pixel this output would need 32,000,000 bytes.
  EXPECT_EQ(10001, zoom->Init(4000, 4000, UCPIXFMT_I420, 4000, 4000, UCPIXFMT_RGB565, 0, 0));  // over 27 MB
  ucvideoframe frame;
  ucvideoframe* result = &frame;
  EXPECT_EQ(10001, zoom->Swscale(frame, result));
  DestoryColorSpaceZoom(zoom);
  EXPECT_EQ(0, DestoryColorSpaceZoom(nullptr));
}

// Row y is filled with y * 30, so the eight rows hold 0 to 210 and can be told apart. After a flip
// the first output row must carry 210. The unflipped conversion at equal size and format has to
// return the input byte for byte.
TEST(ColorSpaceZoom, FlipTakesTheFirstOutputRowFromTheLastInputRow) {
  const int w = 16, h = 8;
  Bytes rgb(static_cast<size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) rgb[static_cast<size_t>(y * w * 3 + i)] = static_cast<unsigned char>(y * 30);
  Bytes plain = Convert(UCPIXFMT_RGB24, w, h, UCPIXFMT_RGB24, w, h, false, rgb);
  Bytes flipped = Convert(UCPIXFMT_RGB24, w, h, UCPIXFMT_RGB24, w, h, true, rgb);
  ASSERT_EQ(rgb.size(), flipped.size());
  EXPECT_EQ(rgb, plain);
  EXPECT_EQ(Bytes(rgb.end() - w * 3, rgb.end()), Bytes(flipped.begin(), flipped.begin() + w * 3));
}

// The desktop's own path: a bottom-up BGR24 picture to I420 at its own size, flipped, as the
// sharing coder hands it to the codec. Every sample is the nearest whole level of BT.601 in
// limited range (the same-size shortcut truncated: white gave Y 234 and chroma 127).
TEST(ColorSpaceZoom, SameSizeBgrToI420IsBt601LimitedRangeRounded) {
  struct Colour {
    int r, g, b;
  } colours[] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},  {0, 0, 255},
                 {128, 128, 128}, {64, 64, 64},    {200, 200, 200}, {30, 100, 200}};
  const int w = 32, h = 16;
  // Each picture is one flat colour, so neither chroma averaging nor the flip can change a sample.
  // What remains under test is the matrix and its rounding.
  for (const Colour& c : colours) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    Bytes bgr(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < bgr.size(); i += 3) {
      bgr[i] = static_cast<unsigned char>(c.b);
      bgr[i + 1] = static_cast<unsigned char>(c.g);
      bgr[i + 2] = static_cast<unsigned char>(c.r);
    }
    const Bytes yuv = Convert(UCPIXFMT_BGR24, w, h, UCPIXFMT_YV12, w, h, true, bgr);
    ASSERT_EQ(static_cast<size_t>(w * h * 3 / 2), yuv.size());
    // The luma weights add up to 219, so black gives 16 and white 235; the chroma weights cancel
    // for greys, which gives 128. For the colour 30,100,200 the exact luma is 16 + 77.70 = 93.70,
    // so 94 passes and 93 is off by more than a half.
    const double y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255;
    const double u = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255;
    const double v = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255;
    // The first sample of a plane that is not the nearest level, or -1.
    auto wrong = [&](size_t from, size_t to, double exact) {
      // The braces turn the sample into an int, matching the type of the -1 below as the deduced
      // return type requires. Returning the sample puts the wrong level into the failure message.
      for (size_t i = from; i < to; ++i)
        if (std::abs(yuv[i] - exact) > 0.5) return int{yuv[i]};
      return -1;
    };
    // Plane limits for 32x16: Y is bytes 0 to 511, U 512 to 639 and V 640 to 767. U is expected
    // first although the target code is YV12.
    EXPECT_EQ(-1, wrong(0, w * h, y)) << "Y " << y;
    EXPECT_EQ(-1, wrong(w * h, w * h * 5 / 4, u)) << "U " << u;
    EXPECT_EQ(-1, wrong(w * h * 5 / 4, w * h * 3 / 2, v)) << "V " << v;
  }
}

TEST(Rgb565, TablesAndPixelsOfBothTableDrivenConverters) {
  // The tables, entry by entry at their ends and middles.
  CUcVideoColorZoom420To565 z;
  InitTab();
  InitTab();  // a second build changes nothing
  // Expected entries fit the usual chroma factors times (index - 128), cut toward zero: 1.772 *
  // -128 = -226.8 gives -226, and 1.772 * -1 gives -1. Index 128 is neutral chroma and must add
  // nothing.
  struct Entry {
    int index, ub, ug, vg, vr;
  } chroma[] = {{0, -226, -44, -91, -179}, {255, 225, 43, 90, 178}, {128, 0, 0, 0, 0}, {127, -1, 0, 0, -1}};
  // The converter's own tables and the global ones that InitTab builds are held against the same
  // numbers, so the two can't drift apart.
  for (const Entry& e : chroma) {
    EXPECT_EQ(e.ub, z.BlueFromCb(e.index));
    EXPECT_EQ(e.ug, z.GreenFromCb(e.index));
    EXPECT_EQ(e.vg, z.GreenFromCr(e.index));
    EXPECT_EQ(e.vr, z.RedFromCr(e.index));
    EXPECT_EQ(e.ub, u_b_tab[e.index]);
    EXPECT_EQ(e.ug, u_g_tab[e.index]);
    EXPECT_EQ(e.vg, v_g_tab[e.index]);
    EXPECT_EQ(e.vr, v_r_tab[e.index]);
  }
  // The pack tables clip and shift in one lookup. Value 8 becomes 8 >> 3 = 1 in red's place
  // (0x0800), 8 >> 2 = 2 in green's (0x0040) and 1 in blue's. Values below 0 act as 0 and those
  // above 255 as 255.
  struct Pack {
    int v, r, g, b;
  } packs[] = {{-256, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}, {7, 0, 0x20, 0}, {8, 0x0800, 0x0040, 1},
               {128, 0x8000, 0x0400, 0x10}, {255, 0xF800, 0x07E0, 0x1F}, {256, 0xF800, 0x07E0, 0x1F}, {511, 0xF800, 0x07E0, 0x1F}};
  for (const Pack& p : packs) {
    EXPECT_EQ(p.r, z.RedPack(p.v)) << p.v;
    EXPECT_EQ(p.g, z.GreenPack(p.v)) << p.v;
    EXPECT_EQ(p.b, z.BluePack(p.v)) << p.v;
    // The index can be negative: the global pointers have to refer to the entry for 0, with room
    // for 256 entries before it and 512 from it on.
    EXPECT_EQ(p.r, r_2_pix[p.v]);
    EXPECT_EQ(p.g, g_2_pix[p.v]);
    EXPECT_EQ(p.b, b_2_pix[p.v]);
  }

  // Pixels: flat fields of one Y, U, V through both converters.
  struct Field {
    // The pixels follow from the tables. For 0,0,0 red and blue fall below zero and clip, while
    // green is 0 + 44 + 91 = 135, and 135 >> 2 = 33 placed in green's bits is 0x0420.
    unsigned char y, u, v;
    unsigned short pixel;
  } fields[] = {{128, 128, 128, 0x8410}, {76, 85, 255, 0xF800}, {255, 128, 128, 0xFFFF}, {0, 0, 0, 0x0420}};
  for (const Field& f : fields) {
    const int w = 6, h = 3;  // odd rows stay unwritten
    Bytes i420(w * h, f.y);
    i420.resize(w * h + 2 * (w / 2) * 2, f.u);
    // V begins at 18 + 18 / 4 = byte 22, so the buffer holds 18 bytes of Y, 4 of U and 8 of V.
    // This start has to agree with the place the converter takes V from.
    std::fill(i420.begin() + w * h + (w * h) / 4, i420.end(), f.v);
    IColorSpaceZoom* zoom = CreateColorSpaceZoom();
    ASSERT_EQ(0, zoom->Init(w, h, UCPIXFMT_I420, w, h, UCPIXFMT_RGB565, 0, 0));
    LPBYTE out = nullptr;
    DWORD outLen = 0;
    ASSERT_EQ(0, zoom->ConvertColorSpace(i420.data(), static_cast<DWORD>(i420.size()), out, outLen));
    EXPECT_EQ(static_cast<DWORD>(w * h * 2), outLen);
    const unsigned short* px = reinterpret_cast<const unsigned short*>(out);
    // Rows are converted in pairs, so of the three rows the first two, 12 pixels, are compared,
    // although the reported length covers all three.
    for (int i = 0; i < w * 2; ++i) EXPECT_EQ(f.pixel, px[i]) << int(f.y) << " pixel " << i;
    DestoryColorSpaceZoom(zoom);

    // The second converter takes separate planes and writes two pixels per unsigned int, so the 16
    // words make up four rows of eight pixels.
    unsigned char yPlane[8 * 4], uPlane[4 * 2], vPlane[4 * 2];
    memset(yPlane, f.y, sizeof(yPlane));
    memset(uPlane, f.u, sizeof(uPlane));
    memset(vPlane, f.v, sizeof(vPlane));
    unsigned int words[2 * 8] = {};
    Convert(words, 8, 2, 8, yPlane, uPlane, vPlane, 8, 4, 8, 4);
    for (unsigned int word : words) EXPECT_EQ((static_cast<unsigned>(f.pixel) << 16) | f.pixel, word);
  }
  {
    // The red clip of the 5:6:5 converter: Y 255 with V 255.
    Bytes i420(4 * 2, 255);
    // Each resize fills just the bytes it adds, which builds the planes in order: eight Y of 255,
    // two U of 128, two V of 255.
    i420.resize(4 * 2 + 2, 128);
    i420.resize(4 * 2 + 4, 255);
    CUcVideoColorZoom420To565 red;
    ASSERT_EQ(0, red.Init(4, 2, UCPIXFMT_I420, 4, 2, UCPIXFMT_RGB565, 0, 0));
    LPBYTE out = nullptr;
    DWORD outLen = 0;
    ASSERT_EQ(0, red.ConvertColorSpace(i420.data(), static_cast<DWORD>(i420.size()), out, outLen));
    // Red reaches 255 + 178 = 433 before clipping. The mask leaves out green and blue, which
    // differ from white here because V also lowers green.
    EXPECT_EQ(0xF800, reinterpret_cast<unsigned short*>(out)[0] & 0xF800);
  }
}

TEST(Rgb565, ConvertCropsAWideSourceToItsCentre) {
  // 352 wide into 320: 8 chroma and 16 luma samples are skipped; each column tells its x.
  const int sw = 352, sh = 4;
  Bytes y(static_cast<size_t>(sw * sh)), u(static_cast<size_t>(sw / 2 * sh / 2), 128), v(u.size(), 128);
  for (int r = 0; r < sh; ++r)
    for (int x = 0; x < sw; ++x) y[static_cast<size_t>(r * sw + x)] = static_cast<unsigned char>(x < 16 ? 0 : 255);
  // The filler marks words the converter never wrote. Words count pixel pairs, so a 320 pixel row
  // takes 160 of them.
  std::vector<unsigned int> dst(2 * 320, 0xDEADBEEF);
  Convert(dst.data(), 320, 100, 320, y.data(), u.data(), v.data(), sw, sh, sw, sw / 2);
  // Both pixels of the first word are white. A missing or shorter crop would let black columns
  // from x below 16 appear here.
  EXPECT_EQ(0xFFFFFFFFu, dst[0]);  // the skipped dark columns never show
  // 176 wide into 320: 88 pairs, the rest of each row untouched.
  std::vector<unsigned int> wide(2 * 320, 0xDEADBEEF);
  // The luma buffer is read again as rows of 176 samples. The checks need to know just whether a
  // word was written, not its colour.
  Convert(wide.data(), 320, 1, 320, y.data(), u.data(), v.data(), 176, 2, 176, 88);
  EXPECT_EQ(0xDEADBEEFu, wide[88]);
  EXPECT_NE(0xDEADBEEFu, wide[87]);
  EXPECT_EQ(0xDEADBEEFu, wide[160 + 88]);
  EXPECT_NE(0xDEADBEEFu, wide[160 + 87]);
  EXPECT_EQ(0xDEADBEEFu, wide[320]);  // one row pair only
}

TEST(ColorBesideLibyuv, OurConversionsAgreeWithLibyuvAbove40Db) {
  const int w = 320, h = 240;
  // Gradients run across in blue, down in green and along the diagonal in red, so each channel
  // varies in its own direction and a mix-up of channels would cost far more than the margin
  // allows.
  Bytes bgra(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &bgra[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<unsigned char>(x * 255 / w);
      p[1] = static_cast<unsigned char>(y * 255 / h);
      p[2] = static_cast<unsigned char>((x + y) * 255 / (w + h));
      p[3] = 255;
    }
  Bytes ours = Convert(UCPIXFMT_BGRA, w, h, UCPIXFMT_I420, w, h, false, bgra);
  Bytes theirs(static_cast<size_t>(w * h * 3 / 2));
  uint8_t* ty = theirs.data();
  uint8_t* tu = ty + w * h;
  uint8_t* tv = tu + w * h / 4;
  // libyuv names formats by the little-endian word, so its ARGB is B, G, R, A in memory, the same
  // bytes as the engine's BGRA.
  libyuv::ARGBToI420(bgra.data(), w * 4, ty, w, tu, w / 2, tv, w / 2, w, h);
  EXPECT_GT(Psnr(ours, theirs), 40.0);

  Bytes i420 = I420Gradient(w, h);
  Bytes scaled = Convert(UCPIXFMT_I420, w, h, UCPIXFMT_I420, 160, 120, false, i420);
  Bytes ref(160 * 120 * 3 / 2);
  // libyuv filters bilinearly here while the converter is held to bicubic elsewhere; the smooth
  // gradient keeps the two within 40 dB of each other.
  libyuv::I420Scale(i420.data(), w, i420.data() + w * h, w / 2, i420.data() + w * h * 5 / 4, w / 2, w, h, ref.data(),
                    160, ref.data() + 160 * 120, 80, ref.data() + 160 * 120 * 5 / 4, 80, 160, 120,
                    libyuv::kFilterBilinear);
  EXPECT_GT(Psnr(scaled, ref), 40.0);
}

TEST(ColorSpaceZoom, BmpWriteWritesAHeaderAndTheBytes) {
  media_interop::TempDir dir;
  unsigned char pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::string name = dir.File("pic");
  // The name goes in without its ending, which bmp_write adds itself. A 2x2 picture at three bytes
  // a pixel uses all 12 bytes.
  ASSERT_EQ(0, bmp_write(pixels, 2, 2, name.data()));
  Bytes file = ReadFile(name + ".bmp");
  // 54 bytes of headers and 12 of pixels. The same 66 stands little-endian in the size field
  // behind "BM".
  ASSERT_EQ(66u, file.size());
  EXPECT_EQ((Bytes{'B', 'M', 66, 0, 0, 0}), Bytes(file.begin(), file.begin() + 6));
  // From byte 10 on: the pixel offset 54, the info header's size 40, width 2, height 2, one plane
  // and 24 bits a pixel.
  EXPECT_EQ((Bytes{54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0}), Bytes(file.begin() + 10, file.begin() + 30));
  EXPECT_EQ(Bytes(pixels, pixels + 12), Bytes(file.begin() + 54, file.end()));
  // With ".bmp" added this name would have 128 characters before its terminator; it is refused
  // with -1, as is a folder that doesn't exist.
  std::string tooLong(124, 'x');
  EXPECT_EQ(-1, bmp_write(pixels, 2, 2, tooLong.data()));
  char missing[] = "/nonexistent-folder/x";
  EXPECT_EQ(-1, bmp_write(pixels, 2, 2, missing));
}
