#include "app/meeting/state/meeting_services.h"

namespace {

// Where the entry installs no login utility (tests), the join check starts no repeated login and
// logs that it could not.
class NoLoginCheck : public QVLoginCheckService {
 public:
  bool recontentLoginOperation(int64_t, const QString&, const QString&, Success, Error, Failure) override {
    return false;
  }
  QString errorMessage(const QVariantMap&) override { return QString(); }
};

class NoScreenSaver : public QVScreenSaverService {
 public:
  void setIdleTimerDisabled(bool) override {}
};

class NoCameraEngine : public QVCameraEngineService {
 public:
  int64_t myStatus() override { return 0; }
  void stopCameraPreview() override {}
  QVariantList getCurrentCameraInfos() override { return {}; }
};

class NoDesktopEngine : public QVDesktopEngineService {
 public:
  bool isBegin() override { return false; }
  bool stopCaptureASStream() override { return false; }
};

class NoMeetingView : public QVMeetingViewHooks {
 public:
  void showToolItemMessage(ToolItem, const QString&, int) override {}
  void showHandDownPopover(const QString&, uint32_t, int, double) override {}
  bool hasRecorderView() override { return false; }
  bool isShowRecorderView() override { return false; }
  void showRecorderView() override {}
};

struct Installed {
  NoLoginCheck noLogin;
  NoScreenSaver noScreenSaver;
  NoCameraEngine noCamera;
  NoDesktopEngine noDesktop;
  NoMeetingView noView;
  QVLoginCheckService* login = &noLogin;
  QVScreenSaverService* screenSaver = &noScreenSaver;
  QVCameraEngineService* camera = &noCamera;
  QVDesktopEngineService* desktop = &noDesktop;
  QVMeetingViewHooks* view = &noView;
};

Installed& installed() {
  static Installed services;
  return services;
}

}  // namespace

QVLoginCheckService& QVMeetingServices::loginCheck() { return *installed().login; }
QVScreenSaverService& QVMeetingServices::screenSaver() { return *installed().screenSaver; }
QVCameraEngineService& QVMeetingServices::cameraEngine() { return *installed().camera; }
QVDesktopEngineService& QVMeetingServices::desktopEngine() { return *installed().desktop; }
QVMeetingViewHooks& QVMeetingServices::meetingView() { return *installed().view; }

void QVMeetingServices::setLoginCheck(QVLoginCheckService* service) {
  installed().login = service != nullptr ? service : &installed().noLogin;
}
void QVMeetingServices::setScreenSaver(QVScreenSaverService* service) {
  installed().screenSaver = service != nullptr ? service : &installed().noScreenSaver;
}
void QVMeetingServices::setCameraEngine(QVCameraEngineService* service) {
  installed().camera = service != nullptr ? service : &installed().noCamera;
}
void QVMeetingServices::setDesktopEngine(QVDesktopEngineService* service) {
  installed().desktop = service != nullptr ? service : &installed().noDesktop;
}
void QVMeetingServices::setMeetingView(QVMeetingViewHooks* hooks) {
  installed().view = hooks != nullptr ? hooks : &installed().noView;
}
