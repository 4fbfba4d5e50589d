// QVDocDrawView: holds the one YWOpenGLDocView and renders the page at `scaleSubviews` (2 after
// creation) times the space it occupies: the OpenGL view's fFrame (and so the player's view
// port) is the visible size times the magnification, while its widget keeps the visible size
// and the texture filter shrinks the raster. Forwards the page operations. Main thread.
#pragma once

#include <functional>

#include "app/documents/yw_opengl_doc_view.h"
#include "app/platform/appkit/view.h"

class QVDocDrawView : public platform::View {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;

  YWOpenGLDocView* docOpenGLView() const { return gl_; }
  int openCompleteId = 0;
  double scaleSubviews() const { return scale_; }
  void setScaleSubviews(double scale);
  void changeDocScale(const platform::Rect& r);
  platform::Rect fFrame() const;
  void setFFrame(const platform::Rect& r);
  void setHiddenWithPlayer(bool hidden);

  bool reOpenFile() { return gl_ && gl_->reOpenFile(); }
  bool openSwfFile(const YWDocPagePtr& page, int step) { return gl_ && gl_->openSwfFile(page, step); }
  void closeFile() { if (gl_) gl_->closeFile(); }
  int getCurrentDocAnnoStepCount() { return gl_ ? gl_->getCurrentDocAnnoStepCount() : 0; }
  void changeDocAnimation(int step) { if (gl_) gl_->changeDocAnimation(step); }
  void setDocOpenFinishCallBack(std::function<void(int)> callback) { if (gl_) gl_->docOpenFinishCallBack = std::move(callback); }

 private:
  void installDocumentOpenGLView();
  YWOpenGLDocView* gl_ = nullptr;
  double scale_ = 2.0;
};
