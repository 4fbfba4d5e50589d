// The display-size helper and the lazy converter: made again only when a value changes,
// passing frames through when no converter could be made for unchanged values.
#include <gtest/gtest.h>

#include <vector>

#include "engine/media/audio/av_util.h"
#include "tests/support/log_capture.h"

TEST(AvUtil, DisplaySizeKeepsTheRatioWithEvenSides) {
  struct Case {
    float ratio;
    int maxW, maxH, w, h;
  } cases[] = {{0, 640, 480, 640, 480}, {16.0f / 9.0f, 640, 480, 640, 360}, {0.75f, 640, 480, 360, 480},
               {1.5f, 641, 480, 640, 426}, {-1, 641, 481, 641, 481}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    CUtilFunction::CaculateDisplaySize(c.ratio, c.maxW, c.maxH, w, h);
    EXPECT_EQ(c.w, w) << c.ratio;
    EXPECT_EQ(c.h, h) << c.ratio;
  }
}

namespace {
int g_made = 0;
bool g_fail = false;
IColorSpaceZoom* CountingCreate() {
  if (g_fail) return nullptr;
  ++g_made;
  return CreateColorSpaceZoom();
}
}  // namespace

TEST(AvUtil, LazyConverterIsMadeAgainOnlyForChangedValues) {
  corvane_test::LogCapture log;
  CColorSpaceZoomEx::s_create = &CountingCreate;
  g_made = 0;
  g_fail = false;
  IColorSpaceZoomEx* zoom = CreateColorSpaceEx();
  EXPECT_EQ(1u, log.Count("CColorSpaceZoomEx::CColorSpaceZoomEx()"));
  EXPECT_EQ(0, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 4, 4, UCPIXFMT_I420, 0, 0));
  EXPECT_EQ(0, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 4, 4, UCPIXFMT_I420, 0, 0));
  EXPECT_EQ(1, g_made);
  std::vector<unsigned char> frame(8 * 8 * 3 / 2, 100);
  unsigned char* out = nullptr;
  unsigned int outLen = 0;
  EXPECT_EQ(0, zoom->ConvertColorSpace(frame.data(), static_cast<unsigned>(frame.size()), out, outLen));
  EXPECT_EQ(4u * 4 * 3 / 2, outLen);
  EXPECT_NE(frame.data(), out);
  EXPECT_EQ(0, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 6, 4, UCPIXFMT_I420, 0, 0));
  EXPECT_EQ(2, g_made);

  // No converter for new values: 10001, and the next call with the same values passes through.
  g_fail = true;
  EXPECT_EQ(10001, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 2, 2, UCPIXFMT_I420, 0, 0));
  EXPECT_EQ(1u, log.Count("CColorSpaceZoomEx::InitIfNeed,m_pColorSpaceZoom==NULL"));
  EXPECT_EQ(10001, zoom->ConvertColorSpace(frame.data(), static_cast<unsigned>(frame.size()), out, outLen));
  g_fail = false;
  EXPECT_EQ(0, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 2, 2, UCPIXFMT_I420, 0, 0));
  auto* ex = static_cast<CColorSpaceZoomEx*>(zoom);
  EXPECT_FALSE(ex->IsEnabled());
  EXPECT_EQ(0, zoom->ConvertColorSpace(frame.data(), 10, out, outLen));
  EXPECT_EQ(frame.data(), out);
  EXPECT_EQ(10u, outLen);
  // A change enables it again.
  EXPECT_EQ(0, zoom->InitIfNeed(8, 8, UCPIXFMT_I420, 4, 4, UCPIXFMT_I420, 0, 0));
  EXPECT_TRUE(ex->IsEnabled());
  // A first call with all values 0 passes frames through.
  IColorSpaceZoomEx* zero = CreateColorSpaceEx();
  EXPECT_EQ(0, zero->InitIfNeed(0, 0, static_cast<UCPixFmt>(0), 0, 0, static_cast<UCPixFmt>(0), 0, 0));
  EXPECT_FALSE(static_cast<CColorSpaceZoomEx*>(zero)->IsEnabled());
  DeleteColorSpaceEx(zero);
  DeleteColorSpaceEx(zoom);
  DeleteColorSpaceEx(nullptr);
  CColorSpaceZoomEx::s_create = &CreateColorSpaceZoom;
}
