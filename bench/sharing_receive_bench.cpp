// A received desktop share's frame, 1440 x 800 packed 4:2:2, to the image the renderer delivers:
// the renderer's own steps (the mailbox's zero-filled copy, the one-pass BT.601 conversion into
// the image's rows, the immutable image made from them) beside sws_scale of the same bytes to
// RGBA with a kept scaler (bilinear, the flags of the camera's converter) into a kept buffer.
// The main thread's hop between the copy and the conversion is not part of either. The goal is
// ours <= 1.3 x the peer's.
#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <cstring>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "app/platform/drawing/image.h"
#include "app/sharing/yw_as_colour_converter.h"

namespace {

constexpr int kW = 1440, kH = 800;

// Text-like detail on flat fields: luma steps every few pixels, chroma that changes by rows.
std::vector<uchar> frame() {
  std::vector<uchar> yuyv(size_t(kW) * kH * 2);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; x += 2) {
      uchar* p = &yuyv[(size_t(y) * kW + x) * 2];
      p[0] = static_cast<uchar>((x / 6 + y / 9) % 3 == 0 ? 16 : 235);
      p[1] = static_cast<uchar>(96 + (y / 40) * 3);
      p[2] = static_cast<uchar>((x / 7) % 4 == 0 ? 40 : 200);
      p[3] = static_cast<uchar>(160 - (x / 90));
    }
  return yuyv;
}

void BM_ReceiveFrame_Ours(benchmark::State& state) {
  const std::vector<uchar> yuyv = frame();
  for (auto _ : state) {
    QByteArray copy(qsizetype{kW} * kH * 2, '\0');
    memcpy(copy.data(), yuyv.data(), yuyv.size());
    QImage image(kW, kH, QImage::Format_RGBX8888);
    if (!YWASColourConverter::yuyvToRGBX(reinterpret_cast<const uchar*>(copy.constData()), kW, kH, image.bits(),
                                         image.bytesPerLine()))
      return state.SkipWithError("conversion failed");
    platform::ImageRef delivered = platform::Image::imageWithCGImage(image, QSizeF(kW, kH));
    benchmark::DoNotOptimize(delivered.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveFrame_Ours)->Unit(benchmark::kMillisecond);

void BM_ReceiveFrame_Peer(benchmark::State& state) {
  const std::vector<uchar> yuyv = frame();
  std::vector<uchar> rgba(size_t(kW) * kH * 4);
  SwsContext* sws =
      sws_getContext(kW, kH, AV_PIX_FMT_YUYV422, kW, kH, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  const uint8_t* src[4] = {yuyv.data(), nullptr, nullptr, nullptr};
  const int srcLines[4] = {kW * 2, 0, 0, 0};
  uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
  const int dstLines[4] = {kW * 4, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(sws, src, srcLines, 0, kH, dst, dstLines);
    benchmark::DoNotOptimize(rgba.data());
  }
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveFrame_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
