#include "app/startup/sharing_wiring.h"

#include <QtCore/QPointer>

#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/foundation/log.h"
#include "app/platform/windowserver/window_server.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/qv_multi_media_as_stream.h"
#include "app/sharing/share_window_controllers.h"
#include "app/sharing/yw_as_stream_render.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"

namespace {

using platform::Rect;

constexpr int64_t kShowModeDesktopShare = 4 | 8;
constexpr int64_t kShowModeUnlistedMedia = 16;

// The tool bar's share actions: captures to the engine, consent to the title manager; the
// documents and media files wait for the multimedia area of their own.
class ShareActions final : public QVShareActionHooks {
 public:
  void docOpenRemoteFile(const QString&, bool) override { missing("documents"); }
  void docNewWhiteboard() override { missing("whiteboards"); }
  void lodOpenRemoteFile(const QString&, bool) override { missing("media files"); }
  // NO while an unlisted media item is on show.
  bool isCanSetDocSelectorByDesktopShareStart() override {
    return (QVMultiTitleViewManage::sharedInstance()->viewShowMode() & kShowModeUnlistedMedia) == 0;
  }
  bool startCaptureASStreamDesktop() override { return QVDesktopEngine::sharedInstance()->startCaptureASStreamDesktop(); }
  bool startCaptureASStreamWithWindow(uint32_t windowNumber) override {
    return QVDesktopEngine::sharedInstance()->startCaptureASStreamWithWindow(windowNumber);
  }

 private:
  static void missing(const char* what) {
    platform::log(QStringLiteral("sharing %1 is not available yet").arg(QLatin1String(what)));
  }
};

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
  void renderAsVideoByImage(const YWASStreamFramePtr& image) override {
    if (page_) page_->renderShareImage(image);
  }

 private:
  QPointer<QVMultiMediaASStream> page_;
};

// The area: the received share fills it while the show mode has a desktop share.
class ShareArea final : public QObject, public QVMultiMediaHooks {
 public:
  explicit ShareArea(platform::View* view) : QObject(view), view_(view) {
    const Rect bounds(0, 0, view->bounds().size.width, view->bounds().size.height);
    page_ = platform::make<QVMultiMediaASStream>(bounds, view);
    page_->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
    pageHooks_ = std::make_unique<SharePage>(page_);
    if (platform::WindowServer::shared().isWaylandSession()) {
      auto* banner = platform::make<QVBaseLabel>(Rect(0, bounds.size.height - 32, bounds.size.width, 24), view);
      banner->setText(QStringLiteral("Wayland 会话暂不支持共享桌面和程序窗口"));
      banner->setFont(QVBaseFont::systemFontOfSize(14));
      banner->setTextAlignment(2);
      banner->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewMinYMargin);
    }
    apply();
  }
  int64_t viewShowMode() override { return QVMultiTitleViewManage::sharedInstance()->viewShowMode(); }
  void setViewShowMode(int64_t mode) override {
    QVMultiTitleViewManage::sharedInstance()->setViewShowMode(mode);
    apply();
  }
  // No media items yet: the routing skips a missing page.
  QVMediaStreamViewHooks* lodshareMedia() override { return nullptr; }
  QVMediaStreamViewHooks* asstreamMedia() override { return pageHooks_.get(); }
  platform::View* multiContainer() override { return view_.data(); }
  void setRecorderView(platform::View*) override {}

 private:
  void apply() {
    if (page_) page_->setHidden((viewShowMode() & kShowModeDesktopShare) == 0);
  }
  QPointer<platform::View> view_;
  QPointer<QVMultiMediaASStream> page_;
  std::unique_ptr<SharePage> pageHooks_;
};

}  // namespace

void installSharingWiring() {
  QVDesktopEngine::install();
  YWASStreamRender::install();
  QVMultiTitleViewManage::install();
  QVShareWindowController::registerFactories();
  static ShareActions actions;
  QVShareActionHooks::install(&actions);
  // Only the area's maker: the other makers stay as installed.
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  factory.makeMultiMediaView = [](const Rect& frame) {
    auto* view = platform::make<QVView>(frame);
    return QVRegionView<QVMultiMediaHooks>{view, new ShareArea(view)};
  };
  QVMeetingRegionFactory::install(factory);
}
