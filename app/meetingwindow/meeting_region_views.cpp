#include "app/meetingwindow/meeting_region_views.h"

#include "app/viewkit/views/view.h"

namespace {

QVMeetingRegionFactory& installedFactory() {
  static QVMeetingRegionFactory factory = QVMeetingRegionFactory::defaults();
  return factory;
}

platform::View* emptyContainer(const platform::Rect& frame) { return platform::make<QVView>(frame); }

}  // namespace

QVMeetingRegionFactory QVMeetingRegionFactory::defaults() {
  QVMeetingRegionFactory f;
  f.makeToolBar = [](const platform::Rect& frame) { return QVRegionView<QVToolBarHooks>{emptyContainer(frame), nullptr}; };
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
  f.makeBytesPopover = [](platform::View*) -> QObject* { return nullptr; };
  return f;
}

const QVMeetingRegionFactory& QVMeetingRegionFactory::installed() { return installedFactory(); }

void QVMeetingRegionFactory::install(const QVMeetingRegionFactory& factory) {
  const QVMeetingRegionFactory fallback = defaults();
  QVMeetingRegionFactory merged = factory;
  if (!merged.makeToolBar) merged.makeToolBar = fallback.makeToolBar;
  if (!merged.makeVideoPanel) merged.makeVideoPanel = fallback.makeVideoPanel;
  if (!merged.makeContactView) merged.makeContactView = fallback.makeContactView;
  if (!merged.makeMultiMediaView) merged.makeMultiMediaView = fallback.makeMultiMediaView;
  if (!merged.makeBytesPopover) merged.makeBytesPopover = fallback.makeBytesPopover;
  installedFactory() = merged;
}
