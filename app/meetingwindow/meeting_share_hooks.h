// The sharing operations the tool bar's share item starts in subsystems that later issues build:
// the multimedia area's documents, media files and whiteboards, its title manager's consent to
// a new share, and the desktop capture engine's starts. Until a subsystem installs its hooks,
// each answers failure: nothing opens, no new share is allowed, no capture starts. Install from
// the main thread; the hooks are not owned and must outlive their use. Main thread only.
#pragma once

#include <QtCore/QString>

#include <cstdint>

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

  static QVShareActionHooks& installed();
  // nullptr restores the default.
  static void install(QVShareActionHooks* hooks);
};
