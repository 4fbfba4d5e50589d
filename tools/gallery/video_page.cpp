#include "tools/gallery/video_page.h"

#include <QtGui/QFont>

#include "app/camera/my_camera_gl_view.h"
#include "app/camera/yw_show_video_view.h"
#include "app/camera/yw_video_slider_cell.h"
#include "app/platform/drawing/graphics_context.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {
namespace {

using platform::Point;
using platform::Rect;

class Captions : public platform::View {
  Q_OBJECT
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const std::pair<Point, const char*> captions[] = {
        {{20, 520}, "remote frame 640 x 360 (YCbCr 4:2:2) in a 320 x 180 container"},
        {{420, 520}, "preview: still image"},
        {{420, 270}, "preview: camera buffer 640 x 480"},
        {{20, 100}, "video slider at 40 of 100"},
    };
    for (const auto& [at, text] : captions) context->drawText(QString::fromLatin1(text), at, font, Qt::black);
  }
};

// Eight bars, white to black, in studio-range YCbCr 4:2:2.
YWVideoFramePtr barsFrame(int w, int h) {
  static const uint8_t ycc[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                    {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
  auto frame = std::make_shared<YWVideoFrame>();
  frame->width = float(w);
  frame->height = float(h);
  frame->yuvData.resize(qsizetype(w) * h * 2);
  char* p = frame->yuvData.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2, p += 4) {
      const uint8_t* c = ycc[x * 8 / w];
      p[0] = char(c[0]);
      p[1] = char(c[1]);
      p[2] = char(c[0]);
      p[3] = char(c[2]);
    }
  return frame;
}

platform::PixelBufferRef gradientBuffer(int w, int h) {
  platform::PixelBufferRef p = platform::PixelBuffer::create(w, h, platform::kPixelFormat32BGRA);
  for (int y = 0; y < h; ++y) {
    uchar* row = p->baseAddress() + qsizetype(y) * p->bytesPerRow();
    for (int x = 0; x < w; ++x) {
      row[4 * x] = uchar(255 * y / h);
      row[4 * x + 1] = uchar(255 * x / w);
      row[4 * x + 2] = 160;
      row[4 * x + 3] = 255;
    }
  }
  return p;
}

}  // namespace

QWidget* makeVideoPage() {
  auto* root = platform::make<Captions>(Rect(0, 0, kPageWidth, kPageHeight));
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(QColor(250, 250, 250));

  auto* container = platform::make<QVShowVideoView>(Rect(20, 320, 320, 180), root);
  container->setPixelBuffer(barsFrame(640, 360));

  auto* still = platform::make<MyCameraGLView>(Rect(420, 320, 240, 180), root);
  still->setEmptyImage(platform::Image::imageNamed(QStringLiteral("picCameraSetView")));
  auto* camera = platform::make<MyCameraGLView>(Rect(420, 70, 320, 180), root);
  camera->setPixelBuffer(gradientBuffer(640, 480));

  auto* slider = platform::make<platform::Slider>(Rect(20, 60, 300, 20), root);
  slider->setCell(std::make_unique<YWVideoSliderCell>());
  slider->setMaxValue(100);
  slider->setDoubleValue(40);
  return root;
}

}  // namespace gallery

#include "video_page.moc"
