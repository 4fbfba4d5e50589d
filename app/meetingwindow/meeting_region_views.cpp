/*
 * Keeps the one process-wide set of view makers and fills it with working defaults. The set starts
 * out as defaults(); install() then replaces it whole, topping up empty makers from a fresh
 * default set, so callers can invoke a maker without testing it first. The default tool bar comes
 * with an adapter that passes hook calls on to the bar and the shared tool-bar info, while the
 * default containers carry null hooks.
 */
#include "app/meetingwindow/meeting_region_views.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/toolbar/qv_left_bytes_state.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/qv_view.h"

namespace {

// Built on first use. install() assigns over this same object, so a reference taken from
// installed() earlier sees the new makers too.
QVMeetingRegionFactory& installedFactory() {
  static QVMeetingRegionFactory factory = QVMeetingRegionFactory::defaults();
  return factory;
}

platform::View* emptyContainer(const platform::Rect& frame) { return platform::make<QVView>(frame); }

// The layout's way to the tool bar; lives as the tool bar's child.
class LeftToolBarHooks : public QObject, public QVToolBarHooks {
 public:
  // With the bar as QObject parent, the adapter is deleted together with it, so bar_ needs no null
  // test and nobody else may delete the adapter.
  explicit LeftToolBarHooks(QVLeftToolBarView* bar) : QObject(bar), bar_(bar) {}
  void resetNetStateImageFileWithLevel(uint8_t level) override {
    QVLeftToolBarInfo::sharedInstance()->resetNetStateImageFileWithLevel(level);
  }
  platform::View* netStateAnchorView() override { return bar_->toolNetState()->leftBaseButton(); }
  void freeNetStateFromWindowActiveTest() override {
    bar_->toolNetState()->setIsTestWindowActive(false);
    bar_->toolNetState()->leftBaseButton()->setIsTestWindowActive(false);
  }

 private:
  QVLeftToolBarView* bar_;
};

// Which area of the meeting view is full screen, for the messages at the tool-bar items.
int64_t meetingFullScreenState() {
  // No meeting view, or one of another class, makes the cast null and gives 0, the same answer as
  // a window outside full screen.
  auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
  return view != nullptr && view->isFullScreenViewMode() ? view->theFullScreenState() : 0;
}

}  // namespace

QVMeetingRegionFactory QVMeetingRegionFactory::defaults() {
  QVMeetingRegionFactory f;
  f.makeToolBar = [](const platform::Rect& frame) {
    QVLeftToolBarItemView::setFullScreenStateReader(meetingFullScreenState);
    auto* bar = platform::make<QVLeftToolBarView>(frame);
    return QVRegionView<QVToolBarHooks>{bar, new LeftToolBarHooks(bar)};
  };
  f.makeVideoPanel = [](const platform::Rect& frame) {
    QVVideoPanelView panel;
    panel.view = emptyContainer(frame);
    // The tile region fills the panel and follows its size.
    panel.videoView = platform::make<QVView>(platform::Rect(0, 0, frame.size.width, frame.size.height), panel.view);
    panel.videoView->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
    return panel;
  };
  f.makeContactView = emptyContainer;
  f.makeMultiMediaView = [](const platform::Rect& frame) {
    return QVRegionView<QVMultiMediaHooks>{emptyContainer(frame), nullptr};
  };
  f.makeBytesPopover = [](platform::View* anchor) -> QObject* {
    auto* popover = new QVLeftBytesStatePopover();
    popover->leftBytesState()->setCanHideLabelState(false);
    popover->resetPositionView(anchor);
    return popover;
  };
  return f;
}

const QVMeetingRegionFactory& QVMeetingRegionFactory::installed() { return installedFactory(); }

void QVMeetingRegionFactory::install(const QVMeetingRegionFactory& factory) {
  // Empty makers fall back to the defaults, not to what was installed before: installing a factory
  // with only makeContactView set also drops a tool-bar maker installed earlier.
  const QVMeetingRegionFactory fallback = defaults();
  QVMeetingRegionFactory merged = factory;
  if (!merged.makeToolBar) merged.makeToolBar = fallback.makeToolBar;
  if (!merged.makeVideoPanel) merged.makeVideoPanel = fallback.makeVideoPanel;
  if (!merged.makeContactView) merged.makeContactView = fallback.makeContactView;
  if (!merged.makeMultiMediaView) merged.makeMultiMediaView = fallback.makeMultiMediaView;
  if (!merged.makeBytesPopover) merged.makeBytesPopover = fallback.makeBytesPopover;
  installedFactory() = merged;
}
