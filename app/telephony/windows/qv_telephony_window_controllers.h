// The window and view controllers of the four dialogs: claim host and rename (a new controller,
// window and panel at every opening, gone from the coordinator's registry on the main run loop's
// turn after the window closed), and call my phone and invite (one controller per process that
// stays registered, so the next opening shows the same panel with its state). Each window is a
// fixed-size "QVMeetingWindow" (titled, closable, miniaturisable, level 1), 460 × 215, the invite
// window 922 × 300. What they share is QVPanelWindowController's. Main thread only.
#pragma once

#include "app/panels/windows/qv_panel_window_controller.h"

inline constexpr char kRoomHostWindowControllerKey[] = "MyRoomHostWindowControllerKey";
inline constexpr char kCallPhoneWindowControllerKey[] = "MyCallPhoneWindowControllerKey";
inline constexpr char kSetNameWindowControllerKey[] = "MySetNameWindowControllerKey";
inline constexpr char kInviteUserWindowControllerKey[] = "MyInviteUserWindowControllerKey";

class QVRoomHostViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVRoomHostViewController() override;
};
class QVSetNameViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVSetNameViewController() override;
};
class QVCallPhoneViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVCallPhoneViewController() override;
};

class QVRoomHostWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVRoomHostWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 215); }
  static std::shared_ptr<QVRoomHostWindowController> createRoomHostWindowController() {
    return create<QVRoomHostWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kRoomHostWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVRoomHostViewController(); }
};

class QVSetNameWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVSetNameWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 215); }
  static std::shared_ptr<QVSetNameWindowController> createSetNameWindowController() {
    return create<QVSetNameWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kSetNameWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVSetNameViewController(); }
};

// The two that live for the process: closing keeps window, panel and registry entry.
class QVSharedDialogWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  void windowWillClose(const platform::Notification& n) override { callSuperWillClose(n); }
};

class QVCallPhoneWindowController : public QVSharedDialogWindowController {
  Q_OBJECT
 public:
  ~QVCallPhoneWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 215); }
  static std::shared_ptr<QVCallPhoneWindowController> shareCallPhoneWindowController();
  QString registryKey() const override { return QString::fromLatin1(kCallPhoneWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVCallPhoneViewController(); }
};

class QVInviteUserWindowController : public QVSharedDialogWindowController {
  Q_OBJECT
 public:
  ~QVInviteUserWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 922, 300); }
  static std::shared_ptr<QVInviteUserWindowController> shareInviteUserWindowController();
  QString registryKey() const override { return QString::fromLatin1(kInviteUserWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override;
};

// Registers the four keys' factories with the coordinator.
void registerTelephonyWindowControllers();
// Tests: drops the process-wide controllers (the registry may still hold them).
void releaseSharedDialogControllersForTests();
