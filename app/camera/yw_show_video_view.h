// YWShowVideoView: the OpenGL view of one remote video stream. It keeps the latest frame's
// packed YCbCr 4:2:2 bytes (shared with the frame, not copied again) and draws them stretched
// over the view: uploaded once per new frame into an RGBA8 texture of width/2 x height, whose
// shader picks the luma by pixel parity, filters bilinearly and converts BT.601 studio range.
// Without OpenGL, and where OpenGL is drawn by the CPU, it converts and scales each new frame
// once, in one pass, to the view's pixels on screen, and copies them into its window's backing
// store (picking pixels as QPainter's unsmoothed scaled draw does). A new frame size resets
// the texture once at the next draw. Redisplay goes through its window's QVVideoDisplayBatch, so
// all the video of a window is composed once per 1/60 s.
// A view that takes prescaled frames (setTakesPrescaledFrames, the tiles' views) publishes to
// YWVideoRender, per user it shows, the device size its software drawing covers, so that user's
// frames may come already converted at that size (YWVideoFrame::scaledRGB): it then only copies
// them. One that arrives at another size (the view was resized meanwhile) is scaled once more to
// the view, nearest pixel, and the new size published; with OpenGL it publishes no size (the
// texture needs the packed bytes) and ignores a prescaled frame. The view holds the frame's
// bytes, packed or prescaled, shared with the renderer, which reuses them once it lets go.
// QVShowVideoView: the plain view a video tile holds. It lays its YWShowVideoView out at
// scaleSubviews (2) times its own size and draws it scaled back by its layer's sublayer
// transform, and passes the frame operations on. Main thread; cleanPixelBuffer from any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include "app/camera/yw_video_frame.h"
#include "app/platform/appkit/opengl_view.h"
#include "app/platform/drawing/image.h"

class QOpenGLShaderProgram;

class YWShowVideoView : public platform::OpenGLView {
  Q_OBJECT
 public:
  YWShowVideoView();
  ~YWShowVideoView() override;
  void initWithFrame(const platform::Rect& frame) override;

  // A new frame, or nil to clear; frames without a picture of their size are ignored.
  void setPixelBuffer(const YWVideoFramePtr& frame);
  // Copies width x height x 2 bytes of a frame of the rectangle's size.
  void updateView(const void* data, int len, const platform::Rect& rect);
  void cleanPixelBuffer();  // any thread
  void freeBuffer();
  bool showOpenGLView() const { return holdsPicture() && !videoLeave; }
  bool holdsPicture() const { return !videoData.isNull() || !scaledData_.isNull(); }
  // Whether frames of the user this view shows may come prescaled to its size (default no).
  void setTakesPrescaledFrames(bool takes);
  // The held prescaled picture's size, empty for a packed frame (for tests).
  QSize prescaledSize() const { return scaledData_.isNull() ? QSize() : scaledSize_; }
  // The held prescaled picture's RGB32 words, null for a packed frame (for tests and measurements).
  const QByteArray& prescaledPicture() const { return scaledData_; }
  // The view's update: redisplay (showing the view again) while a picture is held.
  void updateVideoView();
  // This view draws neither still images nor RGB frames.
  void setEmptyImage(const platform::ImageRef&) {}
  void cleanEmptyBuffer() {}
  void setFrameBuffer(const YWVideoFrameRGBPtr&) {}
  void cleanFrameBuffer() {}

  void prepareOpenGL() override;
  void drawRect(const platform::Rect& dirty) override;
  // In software a held frame covers the whole view: the black beneath it is not filled first.
  bool isOpaque() const override { return !usesOpenGL() && holdsPicture(); }

  QByteArray videoData;  // the held frame's packed bytes, null when none or prescaled
  platform::Rect videoRect;
  unsigned videoTexture = 0;
  bool needReset = false;
  platform::Rect windowRect;
  bool videoLeave = false;
  int textureResets = 0;  // for tests
  int uploads = 0;        // frames uploaded into an existing texture, for tests
  // New frames all the views of the process have drawn so far (a frame drawn again for an
  // expose or a sibling's redraw is not counted), for measurements.
  static quint64 framesDrawn();
  // The fragment shader that draws a packed frame from its texture (uniforms tex and size,
  // varying v from the top row down), for measurements.
  static const char* fragmentShader();

 private:
  void take(QByteArray bytes, const platform::Rect& rect, QByteArray scaled = {}, QSize scaledSize = {});
  void drawGL();
  void drawSoftware();
  // Publishes the size this view draws shownUser_ at (empty: none), if it changed.
  void publish(QSize size);
  void stopShowingUser();
  // A frame of userID taken: it becomes the user this view publishes sizes for.
  void takeUser(int64_t userID, bool prescaled);
  QOpenGLShaderProgram* program_ = nullptr;
  quint64 frames_ = 0;    // frames taken
  quint64 uploaded_ = 0;  // the frame the texture holds
  QImage picture_;         // the software drawing's frame, converted at the view's pixel size
  quint64 converted_ = 0;  // the frame picture_ holds, or the prescaled one drawn last
  QByteArray scaledData_;  // the held prescaled picture (scaledSize_ RGB32 words), null when none
  QSize scaledSize_;
  bool takesPrescaled_ = false;
  int64_t shownUser_ = 0;  // the user whose frames this view last took, while it publishes sizes
  QSize published_;        // the size published for shownUser_
  bool publishedOnce_ = false;
};

class QVShowVideoView : public platform::View {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void installVideoOpenGLView();
  void setScaleSubviews(double scale);
  double scaleSubviews() const { return scale_; }
  void changeDocScale(const platform::Rect& r);
  void setFrame(const platform::Rect& frame) override;
  void setHidden(bool hidden);
  platform::Rect fFrame() const { return {}; }
  void setFFrame(const platform::Rect&) {}
  YWShowVideoView* openGLView() const { return openGLView_; }

  void setPixelBuffer(const YWVideoFramePtr& frame);
  void cleanPixelBuffer();
  void updateView(const void* data, int len, const platform::Rect& rect);
  void freeBuffer();
  void setEmptyImage(const platform::ImageRef& image);
  void cleanEmptyBuffer();
  void setFrameBuffer(const YWVideoFrameRGBPtr& frame);
  void cleanFrameBuffer();
  void setTakesPrescaledFrames(bool takes);

 private:
  YWShowVideoView* openGLView_ = nullptr;
  double scale_ = 2.0;
};
