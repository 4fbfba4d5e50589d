#include "app/startup/sharing_wiring.h"

#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/appkit/open_panel.h"
#include "app/platform/foundation/log.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/share_window_controllers.h"
#include "app/sharing/yw_as_stream_render.h"

namespace {

constexpr int64_t kShowModeUnlistedMedia = 16;

// The tool bar's share actions: captures to the engine, consent to the title manager, documents
// and whiteboards to the multimedia area; media files wait for the area's media page.
class ShareActions final : public QVShareActionHooks {
 public:
  void docOpenRemoteFile(const QString& folder, bool multiSelect) override {
    platform::OpenPanel panel;
    panel.setPrompt(QStringLiteral("打开"));
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(multiSelect);
    panel.setAllowedFileTypes(multi_media_local_files::documentFileTypes());
    panel.setDirectoryURL(folder);
    if (panel.runModal() != platform::OpenPanel::kOKButton) return;
    multi_media_local_files::DocOpenRemoteFiles(panel.URLs(), QVMultiTitleViewManage::sharedInstance()->doclistView());
  }
  void docNewWhiteboard() override { multi_media_local_files::DocNewWhiteboard(QString(), false); }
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
  // The user is told at the share item, as the press would otherwise do nothing.
  static void missing(const char* what) {
    platform::log(QStringLiteral("sharing %1 is not available yet").arg(QLatin1String(what)));
    multi_media_local_files::showPopover(QStringLiteral("此版本尚未提供媒体文件共享"));
  }
};

}  // namespace

void installSharingWiring() {
  QVDesktopEngine::install();
  YWASStreamRender::install();
  QVMultiTitleViewManage::install();
  QVShareWindowController::registerFactories();
  static ShareActions actions;
  QVShareActionHooks::install(&actions);
}
