// platform::OpenGLView: NSOpenGLView's stand-in, a View holding a QOpenGLWidget over its bounds.
// prepareOpenGL, reshape and drawRect run from the widget's initializeGL, resizeGL and paintGL
// with the context current; flushBuffer and the context lock do nothing (Qt composes the
// widget's frame buffer); the widget is made when the view is first shown, or ahead of it by
// prepareAhead. Without OpenGL (the offscreen platform, no GLX) no widget is made: drawRect
// then runs in the view's own paint with GraphicsContext::current() to draw in software. A view
// that draws as well in software (video) may also ask for no widget where OpenGL itself is drawn
// by the CPU (Mesa's llvmpipe, softpipe, swrast): a window holding an OpenGL widget is composed
// whole at each redisplay, which such a driver pays pixel by pixel, while a window without one
// copies only the changed rectangles of its raster backing store to the screen.
// Redisplay requests are coalesced to one draw per 1/60 s, and a draw answers every request made
// before it: a draw can take longer than a frame (a large page in a software driver), and a
// request left waiting behind it would only draw the same picture again. Main thread.
#pragma once

#include <QtCore/QByteArrayList>
#include <QtGui/QImage>

#include "app/platform/appkit/view.h"

class QOpenGLContext;
class QOpenGLWidget;
class QTimer;

namespace platform {

class OpenGLView : public View {
  Q_OBJECT
 public:
  explicit OpenGLView(QWidget* parent = nullptr);
  ~OpenGLView() override;
  void initWithFrame(const Rect& frame) override;

  // Whether this process can make OpenGL contexts (decided once).
  static bool openGLAvailable();
  // The OpenGL driver files loaded in this process; once a context was made they stay loaded
  // until it ends.
  static QByteArrayList loadedDriverPaths();
  // Whether this process's OpenGL is drawn by the CPU (decided once, with openGLAvailable).
  static bool softwareRenderer();
  // Draws in software, without a widget, wherever softwareRenderer() holds; set before the view
  // is first shown.
  void setRasterOnSoftwareRenderer(bool raster) { raster_on_software_ = raster; }
  // On by default; tests of the OpenGL drawing under a software driver turn it off.
  static void setSoftwareRendererFallback(bool enabled);
  bool usesOpenGL() const { return gl_ != nullptr; }
  QOpenGLContext* openGLContext() const;
  QOpenGLWidget* glWidget() const { return gl_; }

  virtual void prepareOpenGL() {}
  virtual void reshape() {}
  void flushBuffer() {}
  void lockContext() {}
  void unlockContext() {}
  // Asks for a draw; several before the next one make one, at most one per 1/60 s.
  void requestDisplay();
  // Draws before it returns.
  void displayNow();
  // For a view that waits hidden in a window on screen: makes the widget now, and at the next
  // run-loop pass its context and one draw into its frame buffer (drawAhead), so that showing the
  // view later costs none of that set-up. The widget has the window made anew for OpenGL
  // composition at once, so the context made next shares the composer's and is kept when the
  // view is shown. Does nothing without OpenGL, once the widget exists, or while the window is
  // not shown (its first showing should not wait for it).
  void prepareAhead();
  // Whether prepareAhead's draw has been made (tests wait for it).
  bool preparedAhead() const { return prepared_ahead_; }
  // Contexts made for the widget so far (prepareOpenGL's calls).
  int contextsMade() const { return contexts_; }
  // The last picture: the frame buffer with OpenGL, else the view drawn in software.
  QImage grabFramebuffer();
  // Draws done so far (tests wait for them).
  int drawCount() const { return draws_; }
  // Whether a draw has been asked for and not made yet.
  bool displayPending() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  // prepareAhead's draw, with the context current and the hidden widget's frame buffer bound:
  // what the first drawRect will need the driver to compile.
  virtual void drawAhead() {}

 private:
  class Surface;
  friend class Surface;
  void drawNow();
  void drawing();
  void makeSurface();
  void drawAheadNow();
  bool makesWidget() const;
  QOpenGLWidget* gl_ = nullptr;
  QTimer* throttle_ = nullptr;
  qint64 last_draw_ns_ = 0;
  int draws_ = 0;
  int contexts_ = 0;
  bool pending_ = false;  // an update asked of Qt and not painted yet
  bool drawing_ahead_ = false;
  bool prepared_ahead_ = false;
  bool raster_on_software_ = false;
};

}  // namespace platform
