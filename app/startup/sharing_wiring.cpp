/*
 * Connects the tool bar's share actions to the objects that carry them out. Calls arrive through
 * QVShareActionHooks at one stateless object, which forwards them to the media area, the title
 * manager, the capture engine or the window server. In a portal session the pick comes back
 * through a callback, converted to the tool bar's own type, and a stream's end travels on as a
 * notification.
 */
#include "app/startup/sharing_wiring.h"

#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/windowserver/portal_window_server.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/share_window_controllers.h"
#include "app/sharing/yw_as_stream_render.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

constexpr int64_t kShowModeUnlistedMedia = 16;

// The tool bar's share actions: captures to the engine, consent to the title manager, documents
// whiteboards and media files to the multimedia area.
class ShareActions final : public QVShareActionHooks {
 public:
  void docOpenRemoteFile(const QString& folder, bool multiSelect) override {
    multi_media_local_files::DocOpenRemoteFile(folder, multiSelect);
  }
  void docNewWhiteboard() override { multi_media_local_files::DocNewWhiteboard(QString(), false); }
  void lodOpenRemoteFile(const QString& folder, bool multiSelect) override {
    multi_media_local_files::LodOpenRemoteFile(folder, multiSelect);
  }
  // NO while an unlisted media item is on show.
  bool isCanSetDocSelectorByDesktopShareStart() override {
    // The mode is a set of bits and only bit 16 counts: 33 (1 | 32) masks to 0 and allows the
    // start, 48 (16 | 32) masks to 16 and refuses it.
    return (QVMultiTitleViewManage::sharedInstance()->viewShowMode() & kShowModeUnlistedMedia) == 0;
  }
  bool startCaptureASStreamDesktop() override { return QVDesktopEngine::sharedInstance()->startCaptureASStreamDesktop(); }
  bool startCaptureASStreamWithWindow(uint32_t windowNumber) override {
    return QVDesktopEngine::sharedInstance()->startCaptureASStreamWithWindow(windowNumber);
  }
  bool sharesThroughPortal() override { return platform::WindowServer::shared().asPortal() != nullptr; }
  bool pickThroughPortal(bool window, std::function<void(const PortalPick&)> picked) override {
    platform::PortalWindowServer* portal = platform::WindowServer::shared().asPortal();
    // Without a portal, picked is never called. True means only that the pick was requested; its
    // result comes through picked.
    if (portal == nullptr) return false;
    const platform::PortalSource source = window ? platform::PortalSource::kWindow : platform::PortalSource::kMonitor;
    portal->openShare(source, [picked = std::move(picked)](const platform::ShareOpening& opening) {
      PortalPick pick;
      // The outcome crosses by number, so both enums must keep equal values; reordering one would
      // still compile.
      pick.outcome = static_cast<PortalPick::Outcome>(opening.outcome);
      pick.reason = opening.reason;
      pick.windowNumber = opening.windowNumber;
      picked(pick);
    });
    return true;
  }
  void dropPortalPick() override { platform::WindowServer::shared().closeShare(); }
};

}  // namespace

void installSharingWiring() {
  QVDesktopEngine::install();
  YWASStreamRender::install();
  QVMultiTitleViewManage::install();
  QVShareWindowController::registerFactories();
  // Static because install takes its address, and the hooks are called after this function has
  // returned.
  static ShareActions actions;
  QVShareActionHooks::install(&actions);
  // A Wayland share whose stream the compositor ended ends as a share whose window closed does:
  // the share-control window stops it.
  if (platform::PortalWindowServer* portal = platform::WindowServer::shared().asPortal()) {
    portal->setStreamEnded([](const QString&) {
      // The hop makes observers run on the main thread whichever thread reports the end. The
      // stream's name is ignored: the window ID sent is "0" for every stream.
      QVDispatchThreadHelp::callInMainThread([] {
        QVDispatchThreadHelp::sharedInstance()->postNotificationName(
            QString::fromLatin1(QVDesktopEngine_cacheWindowFaileByWindowClosed_), QVariantMap{{QStringLiteral("windowID"), QStringLiteral("0")}}, {});
      });
    });
  }
}
