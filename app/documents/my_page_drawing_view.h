// MyPageDrawingView: one page at a scale: the page player's view (QVDocDrawView) below, the
// annotation layer above. Every drawPage opens the page in the player anew (from the page's
// bytes in memory, else the cache, else the blank page) and goes to the step; the annotation
// drawing is reset only when the page changes. Flipped. Main thread.
#pragma once

#include "app/documents/qv_doc_draw_view.h"
#include "app/documents/yw_anno_layer.h"

class MyPageDrawingView : public platform::View {
  Q_OBJECT
 public:
  static constexpr uint64_t kNone = YWDocPage::kNoID;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return true; }
  void setFrame(const platform::Rect& frame) override;

  double scale = 1.0;
  double scaleX = 1.0, scaleY = 1.0;
  double offsetX = 0, offsetY = 0;
  YWDocPagePtr docPage;
  YWDocDocumentPtr document;
  YWAnnoBasePtr anno;
  bool isDrawingSingleAnno = false;
  int openCompleteId = 0;
  uint64_t currentDocID = kNone, currentPageID = kNone;
  uint64_t currentAnnoCount = 0;
  uint64_t aniCfgDataLength = kNone, currentPageDataLen = kNone;

  QVDocDrawView* docOpenGLView() const { return player_; }
  YWAnnoLayerBase* drawingView() const { return layer_; }

  void drawPage(const YWDocPagePtr& page, int step);
  void drawPage(const YWDocPagePtr& page) { drawPage(page, 0); }
  void drawPage(const YWDocPagePtr& page, bool reset);
  void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page);
  void goToAnimationStep(int step);
  int getCurrentDocAnnoStepCount() { return player_ ? player_->getCurrentDocAnnoStepCount() : 0; }
  void clearLastPageAndAnno();
  bool memoryWarning() const { return memoryWarning_; }
  void setMemoryWarning(bool warning);
  void layoutAllSubviews();

 private:
  void passScale();
  QVDocDrawView* player_ = nullptr;
  YWAnnoLayerBase* layer_ = nullptr;
  bool memoryWarning_ = false;
};
