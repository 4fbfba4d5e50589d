// The services the meeting state uses of other folders: the login utility's repeated quick login
// (entry), the screen-saver guard, the camera and desktop capture engines (camera, sharing), and
// the meeting window's tool-bar messages and recording strip (meetingwindow). Each is an
// interface whose folder installs the real one as the program starts; where none is installed
// (a test, and the screen-saver guard, which the program does not install) the default answers
// failure: no request, nothing running, no camera, no view. Install from the main thread before
// the meeting starts; the installed objects are not owned and must outlive their use.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>

// QVMeetingUtility's quick login, as the join check repeats it.
class QVLoginCheckService {
 public:
  using Success = std::function<void(const QVariantMap& answer)>;
  using Error = std::function<void(const QVariantMap& answer, int64_t code)>;
  using Failure = std::function<void(const QString& error)>;
  virtual ~QVLoginCheckService() = default;
  // True when a request was started; the completions then come later on the main thread.
  virtual bool recontentLoginOperation(int64_t clientType, const QString& userName, const QString& password,
                                       Success success, Error error, Failure failure) = 0;
  // The join text for the answer's "errorCode".
  virtual QString errorMessage(const QVariantMap& answer) = 0;
};

// QVScreenSaverHelper.
class QVScreenSaverService {
 public:
  virtual ~QVScreenSaverService() = default;
  virtual void setIdleTimerDisabled(bool disabled) = 0;
};

class QVCameraPreviewDelegate;

// YWCameraEngine: value 1 of myStatus while capturing for the engine, 2 while the preview runs.
class QVCameraEngineService {
 public:
  virtual ~QVCameraEngineService() = default;
  virtual int64_t myStatus() = 0;
  virtual void stopCameraPreview() = 0;
  // The receiver of preview frames (nullptr: none); not owned.
  virtual void setPreviewDelegate(QVCameraPreviewDelegate* /*delegate*/) {}
  // Restarts the capture on that camera (running captures move with it).
  virtual void resetCameraPreview(const QString& /*uniqueID*/, int /*width*/, int /*height*/, int /*fps*/) {}
  // One map per connected camera: "modelName", "uniqueName", "localizedName", "pixelSizeInfo".
  virtual QVariantList getCurrentCameraInfos() = 0;
};

// QVDesktopEngine.
class QVDesktopEngineService {
 public:
  virtual ~QVDesktopEngineService() = default;
  virtual bool isBegin() = 0;
  virtual bool stopCaptureASStream() = 0;
};

// The parts of the meeting window the state and the coordinator speak to: the tool bar's audio,
// hand, video and chat items and the recording strip. Each call does nothing when its view does not exist.
class QVMeetingViewHooks {
 public:
  enum class ToolItem { Audio, HandUp, Video, Chat };
  virtual ~QVMeetingViewHooks() = default;
  // showDismissPopoverNormalMessage:arrowDirection: of the item.
  virtual void showToolItemMessage(ToolItem item, const QString& text, int arrowDirection) = 0;
  // The hand-down notice: a new popover at the hand item's button in the colour (0xAARRGGBB) as
  // background, border and blinking frame, replacing the item's older popover.
  virtual void showHandDownPopover(const QString& text, uint32_t color, int arrowDirection, double duration_s) = 0;
  virtual bool hasRecorderView() = 0;
  virtual bool isShowRecorderView() = 0;
  virtual void showRecorderView() = 0;
};

class QVMeetingServices {
 public:
  static QVLoginCheckService& loginCheck();
  static QVScreenSaverService& screenSaver();
  static QVCameraEngineService& cameraEngine();
  static QVDesktopEngineService& desktopEngine();
  static QVMeetingViewHooks& meetingView();
  // nullptr restores the default.
  static void setLoginCheck(QVLoginCheckService* service);
  static void setScreenSaver(QVScreenSaverService* service);
  static void setCameraEngine(QVCameraEngineService* service);
  static void setDesktopEngine(QVDesktopEngineService* service);
  static void setMeetingView(QVMeetingViewHooks* hooks);
};
