// MyDocumentView: the scroll view the shared page is shown in. Its document view (a content
// view) holds the one MyPageDrawingView, scaled by the saved page scale mode ("save.doc.pageScale
// .value", 1-12, else 10): modes 1-9 fixed factors, 10 fit page, 11 fit width, 12 fit height,
// each with a 35-point margin; the page is centred in a content at least 20 points larger than
// it and scrolled to its centre when a new page or mode is applied. It is the document manager's
// view (YWDocumentViewBase). Once a page's data has first come, the page's OpenGL view makes its
// context and first draw ahead of the page's opening. Main thread.
#pragma once

#include "app/documents/my_page_drawing_view.h"
#include "app/documents/yw_document_view_base.h"
#include "app/platform/appkit/scroll_view.h"

class MyContentView;

class MyDocumentView : public platform::ScrollView, public YWDocumentViewBase {
  Q_OBJECT
 public:
  static constexpr double kPageMargin = 35;  // the content margin 20 plus 15
  ~MyDocumentView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;

  MyContentView* pageContentView() const { return content_; }
  MyPageDrawingView* pageDrawingView() const { return drawing_; }
  YWDocPagePtr page() const { return drawing_ ? drawing_->docPage : nullptr; }
  platform::Rect frameRect;
  int64_t scaleModeTag = 0;
  // The last point scrolled to (tests).
  platform::Point lastScrollPoint;

  void setupDrawingView();
  void cleanDrawingView();

  // YWDocumentViewBase
  bool memoryWarning() const override { return memoryWarning_; }
  void setMemoryWarning(bool warning) override;
  void drawPage(const YWDocPagePtr& page, bool reset) override;
  void goToAnimationStep(int step) override;
  void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) override;
  void clearLastPageAndAnno() override;
  void pageDataArrived() override;
  void drawPage(const YWDocPagePtr& page, int step);

  int selectTag() const;
  void checkDrawingViewPage(const YWDocPagePtr& page);
  static int64_t savedScaleMode();
  // The scale of a mode for the current page, or 0 when the mode is not one of 1-12.
  double scaleOfMode(int64_t mode) const;
  void resetContentViewByScaleMode(int64_t mode, bool isChangeNew, bool slidePage);
  void resetContentViewByScaleValue(double scale, bool isChangeNew, bool slidePage);
  void resetContentViewBySavedScaleMode(bool isChangeNew, bool slidePage = false);
  void resetContentViewByScale() { resetContentViewBySavedScaleMode(false); }
  // Re-lays out at once and again 0.1 s later, once the live resize has settled.
  void viewDidEndLiveResize();
  // Whether a tool that tracks the mouse is selected (a tracking area is installed).
  bool hasTrackingArea() const { return tracking_; }
  void changeAnnotionStatusSelectTag();
  // Has the page's OpenGL view make its set-up ahead.
  void preparePageView();

 private:
  void installNotification();
  void uninstallNotification();
  MyContentView* content_ = nullptr;
  MyPageDrawingView* drawing_ = nullptr;
  bool memoryWarning_ = false;
  bool tracking_ = false;
  bool preparing_ = false;  // the set-up ahead asked for
};
