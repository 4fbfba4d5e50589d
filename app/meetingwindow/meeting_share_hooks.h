// The sharing operations the tool bar's share item starts in the folders that hold them: the
// multimedia area's documents, media files and whiteboards, its title manager's consent to a new
// share, and the desktop capture engine's starts. The program's start installs them
// (app/startup/sharing_wiring.cpp); until then, as in a test without them, each answers failure:
// nothing opens, no new share is allowed, no capture starts. Install from the main thread; the
// hooks are not owned and must outlive their use. Main thread only.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QVShareActionHooks {
 public:
  virtual ~QVShareActionHooks() = default;
  // QVMeetingMultiMediaView: choose files under a folder and share them; a whiteboard with a
  // generated name.
  virtual void docOpenRemoteFile(const QString& folder, bool multiSelect) = 0;
  virtual void docNewWhiteboard() = 0;
  virtual void lodOpenRemoteFile(const QString& folder, bool multiSelect) = 0;
  // QVMultiTitleViewManage: NO while a share on show blocks a new desktop share.
  virtual bool isCanSetDocSelectorByDesktopShareStart() = 0;
  // QVDesktopEngine: YES when the capture started.
  virtual bool startCaptureASStreamDesktop() = 0;
  virtual bool startCaptureASStreamWithWindow(uint32_t windowNumber) = 0;

  // In a Wayland session the desktop portal's own dialog picks the screen or the window before
  // a capture can start: answers YES and calls `picked` once, later, on the main thread. NO where
  // shares start at once (X11); `picked` then never runs.
  struct PortalPick {
    enum class Outcome { kReady, kCancelled, kFailed };
    Outcome outcome = Outcome::kFailed;
    QString reason;             // kFailed: why, for the person
    uint32_t windowNumber = 0;  // kReady: what startCaptureASStreamWithWindow shares
  };
  virtual bool sharesThroughPortal() { return false; }
  virtual bool pickThroughPortal(bool window, std::function<void(const PortalPick&)> picked) {
    (void)window;
    (void)picked;
    return false;
  }
  // Lets go of what the portal opened for a share that did not start.
  virtual void dropPortalPick() {}

  static QVShareActionHooks& installed();
  // nullptr restores the default.
  static void install(QVShareActionHooks* hooks);
};
