// The six panels' window and view controllers: the key, default content size, view and window
// fill of each (see qv_panel_window_controller.h for what they share). Each class method creates
// a controller that the caller (the coordinator's registry) then owns, or nullptr.
#pragma once

#include "app/panels/windows/qv_panel_window_controller.h"

// The view controllers are separate classes so that each can log its own release. Their
// destructors are only declared here; the bodies come from a macro in
// qv_panel_window_controller.cpp, and a new panel needs its lines there too.
class QVNetworkViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVNetworkViewController() override;
};
class QVAboutViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVAboutViewController() override;
};
class QVAddressViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVAddressViewController() override;
};
class QVMessageViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVMessageViewController() override;
};
class QVTerminateViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVTerminateViewController() override;
};
class QVMicphoneViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVMicphoneViewController() override;
};

// The pattern the other window controllers repeat: a key, a size, a factory, a view and a view
// controller. Adding a panel means a class like this one plus its registerFactory line in
// registerPanelWindowControllers; without that line the coordinator has no factory for the key.
class QVNetworkWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVNetworkWindowController() override;
  // Static, so the size can be asked for without a controller; the virtual defaultRect forwards to
  // it, which keeps the number in one place.
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 332); }
  static std::shared_ptr<QVNetworkWindowController> createNetworkWindowController() {
    return create<QVNetworkWindowController>();
  }
  // Has to be the same key the factory is registered under, because the controller uses it to take
  // its own entry out of the registry after the window closes.
  QString registryKey() const override { return QString::fromLatin1(kNetworkWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  // Returns a bare new object; makePanel passes it straight on in the Panel it answers, so a
  // caller must not delete it.
  QVPanelViewController* makeViewController() const override { return new QVNetworkViewController(); }
};

// The one panel that overrides the shared fill and title-bar handling as well as supplying its own
// key, size and views.
class QVAboutWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVAboutWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 500, 265); }
  static std::shared_ptr<QVAboutWindowController> createAboutWindowController() {
    return create<QVAboutWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kAboutWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVAboutViewController(); }
  // The parameter is unnamed because the fill is a constant here, not read from the view's title
  // strip.
  platform::Color windowBackgroundFor(QVMeetingBaseView*) const override;
  // Only the close button stays.
  void adjustTitleBarButtons() override;
};

class QVAddressWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVAddressWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 265); }
  static std::shared_ptr<QVAddressWindowController> createAddressWindowController() {
    return create<QVAddressWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kAddressWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVAddressViewController(); }
};

class QVMessageWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVMessageWindowController() override;
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 265); }
  static std::shared_ptr<QVMessageWindowController> createMessageWindowController() {
    return create<QVMessageWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kMessageWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVMessageViewController(); }
};

class QVTerminateWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVTerminateWindowController() override;
  // The height matters to the view's build: at 295 the container is 107 high and the lower radio
  // button is placed at 107 - 104 = 3. Taking more than 3 off the height, with the same margins,
  // would give it a negative y.
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 295); }
  static std::shared_ptr<QVTerminateWindowController> createTerminateWindowController() {
    return create<QVTerminateWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kTerminateWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  // Returned as the base type; code that needs the user's choice casts panelView() back to
  // QVMeetingTerminateView to reach isTerminateAll.
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVTerminateViewController(); }
};

class QVMicphoneWindowController : public QVPanelWindowController {
  Q_OBJECT
 public:
  ~QVMicphoneWindowController() override;
  // Passed as the content size, not the window's outer size; the frame with its title bar is
  // larger.
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 450); }
  static std::shared_ptr<QVMicphoneWindowController> createMicphoneWindowController() {
    return create<QVMicphoneWindowController>();
  }
  QString registryKey() const override { return QString::fromLatin1(kMicphoneWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  QVMeetingBaseView* makePanelView(const platform::Rect& frame) const override;
  QVPanelViewController* makeViewController() const override { return new QVMicphoneViewController(); }
};
