/*
 * Shows a document page in a scroll view, centred on a grey ground at the saved scale. A new page,
 * a changed frame and a scale notification each lead to a refit, which turns the saved mode into a
 * factor and then sizes the content view, the scrollers and the drawing view in that order.
 * Drawing calls pass on to the drawing view once the page has been fitted. The content view has to
 * exist before the drawing view is made on it, and the methods that use the drawing view do
 * nothing while it is null.
 */
#include "app/documents/my_document_view.h"

#include <QtCore/QTimer>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/screen_additions.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/qv_view.h"

namespace {

// Observers are matched by name, so both texts must stay exactly as the senders write them.
constexpr char kScaleNotification[] = "docPageScaleCell:didScaleToPage:ofDoc:step:Update";
constexpr char kToolNotification[] = "MyAnnoDrawingView:changeAnnotionStatus:";
// Indexed by mode less 1: mode 1 gives 0.25 and mode 7 gives 2.0. Modes 4 and 9 both give 1.0.
constexpr double kModeScales[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0, 1.0};

}  // namespace

// The observers hold a bare pointer to this view, so they are removed first, before anything they
// use is taken down.
MyDocumentView::~MyDocumentView() {
  uninstallNotification();
  cleanDrawingView();
}

void MyDocumentView::initWithFrame(const platform::Rect& frame) {
  platform::ScrollView::initWithFrame(frame);
  frameRect = frame;
  setBorderType(0);
  setDrawsBackground(true);
  setBackgroundColor(platform::Color::colorWithDeviceBytes(220, 220, 220));
  setAutohidesScrollers(true);
  setHasVerticalScroller(true);
  setHasHorizontalScroller(true);
  setAutoresizingMask(63);
  platform::log(QStringLiteral("MyDocumentView frame %1x%2").arg(bounds().size.width).arg(bounds().size.height));
  content_ = platform::make<MyContentView>(bounds());
  setDocumentView(content_);
  setupDrawingView();
  installNotification();
  resetContentViewBySavedScaleMode(true);
}

void MyDocumentView::setupDrawingView() {
  if (drawing_) return;
  drawing_ = platform::make<MyPageDrawingView>(bounds(), content_);
  drawing_->clearLastPageAndAnno();
}

// Deletion waits for the event loop, so a call still running in the drawing view can return. The
// pointer is cleared at once, which makes the other methods skip it and lets setupDrawingView()
// make a new one.
void MyDocumentView::cleanDrawingView() {
  if (!drawing_) return;
  drawing_->clearLastPageAndAnno();
  drawing_->removeFromSuperview();
  drawing_->deleteLater();
  drawing_ = nullptr;
}

void MyDocumentView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, QString::fromLatin1(kToolNotification), {},
                     [this](const platform::Notification&) { changeAnnotionStatusSelectTag(); });
  center.addObserver(this, QString::fromLatin1(kScaleNotification), {}, [this](const platform::Notification&) {
    if (savedScaleMode() != scaleModeTag) resetContentViewBySavedScaleMode(true);
  });
}

void MyDocumentView::pageDataArrived() {
  // The page's OpenGL view makes its set-up once a document's first page has come, rather than
  // when a page is opened: in a pass of its own after the one that brought the data, and not
  // sooner, since the engine fetches the pages in this same thread.
  if (preparing_) return;
  // Set before the timer is started, so several pages arriving in the same pass ask for one
  // preparation. With this view as its context, the timer is dropped if the view is destroyed
  // first.
  preparing_ = true;
  QTimer::singleShot(0, this, [this] { preparePageView(); });
}

void MyDocumentView::preparePageView() {
  YWOpenGLDocView* view = drawing_ && drawing_->docOpenGLView() ? drawing_->docOpenGLView()->docOpenGLView() : nullptr;
  if (view == nullptr) return;
  view->prepareAhead();
  // A window not yet shown is asked again at the next page.
  preparing_ = view->usesOpenGL() || !platform::OpenGLView::openGLAvailable();
}

void MyDocumentView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Refits without moving the scroll position. The base's set-up also comes through here before the
// content view is made, and the refit then returns early.
void MyDocumentView::setFrame(const platform::Rect& frame) {
  platform::ScrollView::setFrame(frame);
  frameRect = frame;
  resetContentViewBySavedScaleMode(false);
}

void MyDocumentView::viewDidEndLiveResize() {
  resetContentViewByScale();
  // The layout is fitted again shortly after the resize ends. The view may be gone by then, hence
  // the QPointer.
  platform::Timer::scheduledTimer(0.1, false, [self = QPointer<MyDocumentView>(this)](platform::Timer&) {
    if (self) self->resetContentViewByScale();
  });
}

void MyDocumentView::setMemoryWarning(bool warning) {
  memoryWarning_ = warning;
  if (drawing_) drawing_->setMemoryWarning(warning);
}

// Pages are compared by pointer, so drawing the same page again costs no refit and keeps the
// scroll position. The page is stored before the refit because the refit reads its size from the
// drawing view.
void MyDocumentView::checkDrawingViewPage(const YWDocPagePtr& page) {
  if (!drawing_ || drawing_->docPage == page) return;
  drawing_->docPage = page;
  resetContentViewBySavedScaleMode(false, true);
}

void MyDocumentView::drawPage(const YWDocPagePtr& page, bool reset) {
  checkDrawingViewPage(page);
  if (drawing_) drawing_->drawPage(page, reset);
}

void MyDocumentView::drawPage(const YWDocPagePtr& page, int step) {
  checkDrawingViewPage(page);
  if (drawing_) drawing_->drawPage(page, step);
}

void MyDocumentView::goToAnimationStep(int step) {
  if (drawing_) drawing_->goToAnimationStep(step);
}

void MyDocumentView::drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) {
  if (drawing_) drawing_->drawAnno(anno, page);
}

void MyDocumentView::clearLastPageAndAnno() {
  if (!drawing_) return;
  drawing_->clearLastPageAndAnno();
  resetContentViewByScale();
}

int MyDocumentView::selectTag() const { return drawing_ ? drawing_->drawingView()->selectTag() : 0; }

// A saved value outside 1 to 12 counts as mode 10, so 0, 13 and -4 all give 10. The stored value
// is left as it is.
int64_t MyDocumentView::savedScaleMode() {
  const int64_t mode = QVLongLongValue(QVMeetingCenter::sharedInstance()->userDefaults(QStringLiteral("save.doc.pageScale.value")));
  return mode < 1 || mode > 12 ? 10 : mode;
}

// A result of 0 means that there is no page or the mode is unknown, and the caller then leaves the
// layout alone. Modes 11 and 12 fit the width and the height; the margin is added to the page's
// size first, so the scaled page stays a little smaller than the view in that direction.
double MyDocumentView::scaleOfMode(int64_t mode) const {
  const YWDocPagePtr p = page();
  if (!p) return 0;
  const double w = static_cast<double>(p->pageWidth) + kPageMargin, h = static_cast<double>(p->pageHeight) + kPageMargin;
  const platform::Size b = bounds().size;
  if (mode >= 1 && mode <= 9) return kModeScales[mode - 1];
  if (mode == 10) return QVScaleUtility::ScaleOfScaleWidth(w, h, b.width, b.height);
  if (mode == 11) return b.width / w;
  if (mode == 12) return b.height / h;
  return 0;
}

void MyDocumentView::resetContentViewByScaleMode(int64_t mode, bool isChangeNew, bool slidePage) {
  if (!content_) return;  // the base's set-up sets the frame before the content exists
  const platform::Rect b = bounds();
  if (!drawing_ || !drawing_->docPage) {
    // With no page the drawing view fills the bounds less 10 points on each side: 500 by 400 gives
    // 480 by 380. Bounds too small for that keep the earlier frames.
    const platform::Rect inset(10, 10, b.size.width - 20, b.size.height - 20);
    if (inset.size.width > 1 && inset.size.height > 1) {
      content_->setFrame(b);
      if (drawing_) drawing_->setFrame(inset);
      tile();
    }
    return;
  }
  const double scale = scaleOfMode(mode);
  if (scale > 0) resetContentViewByScaleValue(scale, isChangeNew, slidePage);
}

// In bounds of 800 by 600 at the origin, a page of 960 by 540 at scale 0.5 becomes 480 by 270 and
// is centred at (160, 165) in content of 800 by 600. At scale 2 it becomes 1920 by 1080, the
// content grows to 1940 by 1100 and the page stands at (10, 10).
void MyDocumentView::resetContentViewByScaleValue(double scale, bool isChangeNew, bool slidePage) {
  const platform::Rect b = bounds();
  if (!content_ || !drawing_ || !drawing_->docPage) return;
  const double w = std::floor(static_cast<double>(drawing_->docPage->pageWidth) * scale);
  const double h = std::floor(static_cast<double>(drawing_->docPage->pageHeight) * scale);
  if (w <= 1 || h <= 1) return;
  const platform::Rect contentRect(b.origin.x, b.origin.y, std::max(b.size.width, w + 20), std::max(b.size.height, h + 20));
  const platform::Rect pageRect((contentRect.size.width - w) * 0.5, (contentRect.size.height - h) * 0.5, w, h);
  content_->setFrame(contentRect);
  // The scrollers follow the content just made: a resize tiles before the page is fitted, with
  // the content of the old size, and would leave a fitted page with scrollers over a smaller
  // clip (the page then shows zoomed and scrollable), or a zoomed one without.
  tile();
  drawing_->scale = scale;
  drawing_->setFrame(pageRect);
  drawing_->drawingView()->scale = scale;
  // A new scale or page scrolls to the middle; a plain resize does not. In the example at scale 2
  // the point is (960 - 400, 540 - 300) = (560, 240), and a page smaller than the view gives 0
  // instead of a negative offset.
  if (isChangeNew || slidePage) {
    lastScrollPoint = platform::Point(std::max(w / 2 - b.size.width * 0.5, 0.0), std::max(h / 2 - b.size.height * 0.5, 0.0));
    contentView()->scrollToPoint(lastScrollPoint);
  }
}

void MyDocumentView::resetContentViewBySavedScaleMode(bool isChangeNew, bool slidePage) {
  resetContentViewByScaleMode(savedScaleMode(), isChangeNew, slidePage);
}

// Tags 1 to 5 and 7 turn tracking on. Others turn it off, including 0, which selectTag() returns
// without a drawing view.
void MyDocumentView::changeAnnotionStatusSelectTag() {
  const int tag = selectTag();
  tracking_ = tag == 1 || tag == 2 || tag == 3 || tag == 4 || tag == 5 || tag == 7;
}
