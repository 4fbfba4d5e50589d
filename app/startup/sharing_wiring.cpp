#include "app/startup/sharing_wiring.h"

#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/share_window_controllers.h"
#include "app/sharing/yw_as_stream_render.h"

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
    return (QVMultiTitleViewManage::sharedInstance()->viewShowMode() & kShowModeUnlistedMedia) == 0;
  }
  bool startCaptureASStreamDesktop() override { return QVDesktopEngine::sharedInstance()->startCaptureASStreamDesktop(); }
  bool startCaptureASStreamWithWindow(uint32_t windowNumber) override {
    return QVDesktopEngine::sharedInstance()->startCaptureASStreamWithWindow(windowNumber);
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
