// YWOpenGLDocView: the page player's view. It registers as the player's delegate when made, runs
// the player's 0.1 s tick timer, sets the player's view port from its full drawing area (fFrame,
// the visible size times the draw view's magnification, doubled again on a retina screen) and
// in drawRect shows the player's raster as a mipmapped texture over the visible widget, so the
// texture filter minifies it. Without OpenGL, and where OpenGL is drawn by the CPU, it paints the
// raster in software, halved as the texture's levels are. A draw that finds
// the meeting window's forbid flag set clears it, skips, and asks for another draw at the next
// run-loop pass (Qt remakes the frame buffer after a resize, so a skipped draw would stay
// blank). The document view has it make its context and first draw ahead (prepareAhead) once a
// page's data has come, drawing a small picture the way a page is drawn. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/docmodel/yw_doc_records.h"
#include "app/documents/swf_player_manager.h"
#include "app/platform/appkit/opengl_view.h"

namespace platform {
class Timer;
}
class QOpenGLTextureBlitter;

class YWOpenGLDocView : public platform::OpenGLView, public SwfPlayerDelegate {
  Q_OBJECT
 public:
  YWOpenGLDocView();
  ~YWOpenGLDocView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;

  // Answers and clears the meeting window's forbid-render flag; installed by the program's wiring
  // (false when none is installed).
  static void setForbidRenderHook(std::function<bool()> takeFlag);

  platform::Rect fFrame;
  std::function<void(int)> docOpenFinishCallBack;

  void changeDocScale(const platform::Rect& r);
  // Opens the page's bytes (in memory first, else the cache, else the blank page) at the step.
  bool openSwfFile(const YWDocPagePtr& page, int step);
  bool reOpenFile();
  void closeFile();
  int getCurrentDocAnnoStepCount();
  void changeDocAnimation(int step);
  void callTimer();
  bool timerRunning() const { return timer_ != nullptr; }
  int skippedDraws() const { return skipped_; }

  void prepareOpenGL() override;
  void drawRect(const platform::Rect& dirty) override;
  void drawAhead() override;

  void OnBeginDraw() override;
  void OnEndDraw() override;
  void NeedDraw() override { setNeedsDisplay(true); requestDisplay(); }
  void OnSetTimer() override;
  void OnKillTimer() override;
  void OnOpenComplete(int pageId) override;

 private:
  void drawGL();
  void drawRaster(const QImage& raster);
  const QImage& shownRaster(const QImage& raster);
  std::shared_ptr<platform::Timer> timer_;
  unsigned texture_ = 0;  // the page raster, mipmapped
  std::unique_ptr<QOpenGLTextureBlitter> blitter_;
  qint64 textureKey_ = -1;
  int skipped_ = 0;
  int openedPage_ = -1;  // a page opened and not yet drawn
  QImage shown_;  // without OpenGL: the raster halved to the shown size
  qint64 shownKey_ = -1;
  QSize shownSize_;
};
