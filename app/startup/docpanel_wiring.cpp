/*
 * Builds the multimedia area with its share and media pages and adapts them to the hook interfaces
 * the meeting window calls. A call travels from the window to AreaHooks, which either acts on the
 * area or hands out the SharePage or LodPage that forwards to the real page. The adapters hold
 * QPointers, so a call after the widget is gone does nothing or answers 0 or null. The page
 * factories have to be set before the first area is made.
 */
#include "app/startup/docpanel_wiring.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_meeting_multi_media_view.h"
#include "app/multimedia/qv_whiteboard_window_controller.h"
#include "app/multimedia/qv_multimedia_lod_share.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/windowserver/portal_window_server.h"
#include "app/platform/windowserver/window_server.h"
#include "app/sharing/qv_multi_media_as_stream.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"

namespace {

using platform::Rect;

// The received-share page as the meeting view controller speaks to it.
class SharePage final : public QVMediaStreamViewHooks {
 public:
  explicit SharePage(QVMultiMediaASStream* page) : page_(page) {}
  int64_t userID() override { return page_ ? page_->userID() : 0; }
  void resetUserID(int64_t userID) override {
    if (page_) page_->resetUserID(userID);
  }
  void cleanRenderFrame() override {
    if (page_) page_->cleanRenderFrame();
  }
  void cleanRenderImage() override {
    if (page_) page_->cleanRenderImage();
  }
  void renderVideoFrame(const YWVideoFramePtr& frame) override {
    if (page_) page_->renderVideoFrame(frame);
  }
  void renderShareFrame(const YWASStreamFramePtr& frame) override {
    if (page_) page_->renderShareFrame(frame);
  }
  // Image frames take a path of their own, renderShareImage, although they arrive in the same
  // frame type as those for renderShareFrame.
  void renderAsVideoByImage(const YWASStreamFramePtr& image) override {
    if (page_) page_->renderShareImage(image);
  }

 private:
  // The page belongs to the view tree, not to this adapter. Every method tests the pointer first
  // because the page can be destroyed while the adapter still exists.
  QPointer<QVMultiMediaASStream> page_;
};

// The media page as the meeting view controller speaks to it: a media item's frames only.
class LodPage final : public QVMediaStreamViewHooks {
 public:
  explicit LodPage(QVMultimediaLodShare* page) : page_(page) {}
  int64_t userID() override { return page_ ? page_->userID() : 0; }
  void resetUserID(int64_t userID) override {
    if (page_) page_->resetUserID(userID);
  }
  void cleanRenderFrame() override {
    if (page_) page_->cleanRenderFrame();
  }
  // The interface demands this method and the two share methods below, but the media page takes
  // video frames only, so these calls end here without effect.
  void cleanRenderImage() override {}
  void renderVideoFrame(const YWVideoFramePtr& frame) override {
    if (page_) page_->renderVideoFrame(frame);
  }
  void renderShareFrame(const YWASStreamFramePtr&) override {}
  void renderAsVideoByImage(const YWASStreamFramePtr&) override {}

 private:
  QPointer<QVMultimediaLodShare> page_;
};

// The area as the meeting window speaks to it. Owned by the area (its QObject child).
class AreaHooks final : public QObject, public QVMultiMediaHooks {
 public:
  // The area is passed to QObject as parent, so deleting the area deletes this object and both
  // page adapters with it. Pointers obtained from lodshareMedia or asstreamMedia must not be kept
  // longer than the area.
  explicit AreaHooks(QVMeetingMultiMediaView* area) : QObject(area), area_(area) {
    // The pages are looked up once, here, so the area must already have them. A page of another
    // type leaves its adapter empty, and the matching getter then returns null, which callers have
    // to expect.
    if (auto* page = qobject_cast<QVMultiMediaASStream*>(area->asstreamMedia())) share_ = std::make_unique<SharePage>(page);
    if (auto* page = qobject_cast<QVMultimediaLodShare*>(area->lodshareMedia())) lod_ = std::make_unique<LodPage>(page);
  }
  int64_t viewShowMode() override { return area_ ? area_->viewShowMode() : 0; }
  void setViewShowMode(int64_t mode) override {
    if (area_) area_->applyShowMode(mode);
  }
  QVMediaStreamViewHooks* lodshareMedia() override { return lod_.get(); }
  QVMediaStreamViewHooks* asstreamMedia() override { return share_.get(); }
  platform::View* multiContainer() override { return area_ ? area_->multiContainer() : nullptr; }
  void setRecorderView(platform::View* strip) override {
    if (area_) area_->setRecorderView(strip);
  }

 private:
  QPointer<QVMeetingMultiMediaView> area_;
  std::unique_ptr<SharePage> share_;
  std::unique_ptr<LodPage> lod_;
};

// A Wayland compositor with no desktop portal: nothing can be shared from here at all.
bool waylandWithoutPortal() {
  platform::WindowServer& server = platform::WindowServer::shared();
  // When the server is a portal server, only the presence of the portal service counts: present
  // gives false, absent gives true. The session type is consulted for other servers alone, so an
  // X11 session gives false.
  if (platform::PortalWindowServer* portal = server.asPortal()) return !portal->hasPortalService();
  return server.isWaylandSession();
}

platform::View* makeSharePage(const Rect& frame, platform::View* container) {
  auto* page = platform::make<QVMultiMediaASStream>(frame, container);
  page->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  if (waylandWithoutPortal()) {
    // The banner is 24 high and starts 32 below the frame's height: for a height of 600 it spans
    // 568 to 592, leaving 8. The flexible lower margin keeps that gap of 8 when the page is
    // resized, and the width follows the page.
    auto* banner = platform::make<QVBaseLabel>(Rect(0, frame.size.height - 32, frame.size.width, 24), page);
    banner->setText(QStringLiteral("Wayland 会话暂不支持共享桌面和程序窗口"));
    banner->setFont(QVBaseFont::systemFontOfSize(14));
    banner->setTextAlignment(2);
    banner->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewMinYMargin);
  }
  return page;
}

platform::View* makeMediaPage(const Rect& frame, platform::View* container) {
  auto* page = platform::make<QVMultimediaLodShare>(frame, container);
  page->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  return page;
}

bool regionIsFullScreen() {
  auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
  // Both conditions are needed: the view mode must be full screen and the state must be exactly 1.
  // Without a meeting window the answer is false.
  return view != nullptr && view->isFullScreenViewMode() && view->theFullScreenState() == 1;
}

// Refusals of the local-file operations show at the tool bar's share item.
void showAtShareItem(const QString& text) {
  auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
  auto* bar = view != nullptr ? qobject_cast<QVLeftToolBarView*>(view->leftToolbar()) : nullptr;
  // The message has no other outlet, so it is dropped when the window, the tool bar or its share
  // item does not exist.
  if (bar != nullptr && bar->toolShare() != nullptr) bar->toolShare()->showDismissPopoverForciblyMessage(text, 1);
}

}  // namespace

void installDocPanelWiring() {
  YWLodManager::install();
  multi_media_local_files::setPopoverPresenter(showAtShareItem);
  // AreaHooks reads the pages as soon as an area is made, so both page factories go in before the
  // area maker.
  QVMeetingMultiMediaView::setSharePageFactory(makeSharePage);
  QVMeetingMultiMediaView::setMediaPageFactory(makeMediaPage);
  QVMeetingMultiMediaView::setRegionFullScreenQuery(regionIsFullScreen);
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  // This replaces whatever area maker was installed before, including a wrapper around it such as
  // installInterimAnnotationHost adds. A wrapper therefore has to be installed after this point.
  factory.makeMultiMediaView = [](const Rect& frame) {
    auto* area = platform::make<QVMeetingMultiMediaView>(frame);
    // The plain new does not leak, because the area owns the hooks as its QObject child. The view
    // and its hooks travel together in one region value.
    return QVRegionView<QVMultiMediaHooks>{area, new AreaHooks(area)};
  };
  QVMeetingRegionFactory::install(factory);
  // The new-whiteboard dialog, for whoever asks the coordinator for it.
  QVWhiteboardWindowController::registerFactory();
}
