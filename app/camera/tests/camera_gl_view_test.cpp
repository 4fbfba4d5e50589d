// The preview's view, drawn in software (the offscreen platform): which picture wins, the fitted
// rectangle, padded camera rows, and one draw for the same buffer set twice. (Under Xvfb, Mesa's
// softpipe leaks two blocks at exit for this view that no suppression can name.)
#include <gtest/gtest.h>

#include "app/camera/my_camera_gl_view.h"
#include "app/camera/tests/video_view_fixture.h"

namespace {

using platform::Rect;

// A BGRA camera buffer of one colour, its rows padded by `pad` pixels.
platform::PixelBufferRef cameraBuffer(int w, int h, QRgb colour, int pad = 0) {
  const int row = (w + pad) * 4;
  auto* bytes = new uchar[size_t(row) * h];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w + pad; ++x) {
      uchar* p = bytes + y * row + x * 4;
      const QRgb c = x < w ? colour : qRgb(255, 0, 255);  // the padding must never show
      p[0] = uchar(qBlue(c));
      p[1] = uchar(qGreen(c));
      p[2] = uchar(qRed(c));
      p[3] = 255;
    }
  return platform::PixelBuffer::createWithBytes(w, h, platform::kPixelFormat32BGRA, row, bytes,
                                                [](uchar* b) { delete[] b; });
}

class CameraGLView : public camera_test::VideoViewFixture {};

TEST_F(CameraGLView, ThePictureIsFittedAndCentredAndPaddingNeverShows) {
  MyCameraGLView* view = add<MyCameraGLView>(Rect(0, 0, 320, 180));
  ASSERT_FALSE(view->usesOpenGL());
  view->setPixelBuffer(cameraBuffer(640, 480, qRgb(0, 200, 0), 16));
  const QImage picture = view->grabFramebuffer();
  EXPECT_EQ(view->pictureRect(), Rect(40, 0, 240, 180));
  EXPECT_EQ(picture.pixelColor(160, 90).green(), 200);
  EXPECT_EQ(picture.pixelColor(160, 90).red(), 0);
  EXPECT_EQ(picture.pixelColor(20, 90), QColor(Qt::black));  // outside the picture
  for (int x = 41; x < 279; x += 7) EXPECT_EQ(picture.pixelColor(x, 170).red(), 0) << x;  // no skew
  view->setFrame(Rect(0, 0, 1280, 480));
  view->grabFramebuffer();
  EXPECT_EQ(view->pictureRect(), Rect(320, 0, 640, 480));
}

TEST_F(CameraGLView, AnRGBFrameWinsOverTheCameraAndTheCameraOverTheEmptyImage) {
  MyCameraGLView* view = add<MyCameraGLView>(Rect(0, 0, 160, 120));
  QImage still(8, 6, QImage::Format_ARGB32);
  still.fill(qRgb(0, 0, 255));
  view->setEmptyImage(platform::Image::imageWithCGImage(still, QSizeF(8, 6)));
  view->grabFramebuffer();
  EXPECT_EQ(view->drawnPicture(), MyCameraGLView::Picture::kEmpty);
  const platform::PixelBufferRef camera = cameraBuffer(16, 12, qRgb(0, 200, 0));
  view->setPixelBuffer(camera);
  view->grabFramebuffer();
  EXPECT_EQ(view->drawnPicture(), MyCameraGLView::Picture::kPixel);
  auto rgb = std::make_shared<YWVideoFrameRGB>();
  rgb->width = 4;
  rgb->height = 3;
  rgb->data = QByteArray(4 * 3 * 4, char(200));
  view->setFrameBuffer(rgb);
  view->grabFramebuffer();
  EXPECT_EQ(view->drawnPicture(), MyCameraGLView::Picture::kFrame);
  view->setFrameBuffer(nullptr);
  view->grabFramebuffer();
  EXPECT_EQ(view->drawnPicture(), MyCameraGLView::Picture::kPixel);
  // The same buffer again draws nothing: no draw follows, however long the loop runs.
  settle();
  const int draws = view->drawCount();
  view->setPixelBuffer(camera);
  settle();
  EXPECT_EQ(view->drawCount(), draws);
  view->setPixelBuffer(nullptr);
  settle();
  EXPECT_GT(view->drawCount(), draws);
  EXPECT_EQ(view->drawnPicture(), MyCameraGLView::Picture::kEmpty);
  EXPECT_EQ(view->grabFramebuffer().pixelColor(80, 60).blue(), 255);
}

}  // namespace
