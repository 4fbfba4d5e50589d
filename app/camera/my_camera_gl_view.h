// MyCameraGLView: the OpenGL view of the settings panel's preview (in its OpenGL mode). It
// shows one of three pictures, by precedence: an RGB frame, the latest camera pixel buffer
// (BGRA, padded rows allowed), or a still "empty" image; each is uploaded as a 2D texture and
// drawn centred, scaled to fit with its aspect ratio, on black. Without OpenGL it paints the
// same with QPainter.
// Threads: setPixelBuffer and the clean operations from any thread (the work moves to the main
// thread); everything else on the main thread. lock guards the sizes and the held references.
#pragma once

#include <QtCore/QByteArray>

#include <mutex>

#include "app/camera/yw_video_frame.h"
#include "app/platform/appkit/opengl_view.h"
#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/image.h"

class QOpenGLShaderProgram;

class MyCameraGLView : public platform::OpenGLView {
  Q_OBJECT
 public:
  ~MyCameraGLView() override;
  void initWithFrame(const platform::Rect& frame) override;

  void setEmptyImage(const platform::ImageRef& image);
  void setFrameBuffer(const YWVideoFrameRGBPtr& frame);
  void setPixelBuffer(const platform::PixelBufferRef& buffer);  // any thread
  void realSetFrameBuffer(const platform::PixelBufferRef& buffer);
  void cleanEmptyBuffer();  // any thread, as the two below
  void cleanFrameBuffer();
  void cleanPixelBuffer();
  void refreshPixelBuffer();

  void prepareOpenGL() override;
  void drawRect(const platform::Rect& dirty) override;

  // The picture rectangle of the last draw, in the view's bounds (tests).
  platform::Rect pictureRect() const { return picture_rect_; }
  bool isFullScreen = false;

  enum class Picture { kNone, kEmpty, kFrame, kPixel };
  Picture drawnPicture() const { return drawn_; }

 private:
  struct Chosen {
    Picture kind = Picture::kNone;
    int width = 0;
    int height = 0;
    int rowPixels = 0;     // pixels per row in memory
    const uchar* bytes = nullptr;
    bool bgra = false;
  };
  Chosen choose();
  void drawGL(const Chosen& c, const platform::Rect& r);
  void drawSoftware(const Chosen& c, const platform::Rect& r);
  template <class Clean>
  void onMainThread(Clean clean);

  std::recursive_mutex lock_;
  QByteArray emptyBuffer_;  // R, G, B, A premultiplied
  int emptyWidth_ = 0, emptyHeight_ = 0;
  QByteArray lastBuffer_;
  YWVideoFrameRGBPtr lastRGBBuffer_;
  int frameWidth_ = 0, frameHeight_ = 0;
  platform::PixelBufferRef lastPixelBuffer_;
  unsigned textures_[3] = {0, 0, 0};  // empty, RGB, pixel
  QOpenGLShaderProgram* program_ = nullptr;
  platform::Rect picture_rect_;
  Picture drawn_ = Picture::kNone;
};
