// The meeting window's drop-down menus. QVMenu knows whether it is open (it is its own menu
// delegate) and closes itself with cancelTracking on ten of the meeting window's notifications
// (moves, resizes, zooms, miniaturising and full-screen changes), from any sender; a screen
// change and the cursor-control notices leave it open. A menu given another delegate no longer
// follows its own opening and so no longer closes itself. QVMenuItem is the menu item that can
// carry a custom view, QVMenuItemView a container keeping one content view filling it, and
// MyMenuTitleView a non-interactive grey title row for an item's view. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/menu.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseLabel;

class QVMenu : public platform::Menu, public platform::MenuDelegate {
  Q_OBJECT
 public:
  QVMenu();
  ~QVMenu() override;

  bool isVisible() const { return is_visible_; }
  void setIsVisible(bool on) { is_visible_ = on; }

  void insertNotificationResize();
  void uninsertNotificationResize();

  // MenuDelegate: only this menu's own opening and closing count.
  void menuWillOpen(platform::Menu* menu) override;
  void menuDidClose(platform::Menu* menu) override;

  // Each closes the menu when it is open; the notification itself is not read.
  void meetingWindowWillMove(const platform::Notification& n);
  void meetingWindowDidMove(const platform::Notification& n);
  void meetingWindowWillResize(const platform::Notification& n);
  void meetingWindowWillUseStandardFrame(const platform::Notification& n);
  void meetingWindowWillMiniaturize(const platform::Notification& n);
  void meetingWindowDidDeminiaturize(const platform::Notification& n);
  void meetingViewWillEnterFullScreen(const platform::Notification& n);
  void meetingViewWillExitFullScreen(const platform::Notification& n);
  void meetingWindowWillEnterFullScreen(const platform::Notification& n);
  void meetingWindowWillExitFullScreen(const platform::Notification& n);

 private:
  void closeIfOpen();
  bool is_visible_ = false;
};

class QVMenuItem : public platform::MenuItem {
 public:
  // A null key equivalent is stored as the empty one.
  QVMenuItem(const QString& title, const QByteArray& action, const QString& keyEquivalent);
  ~QVMenuItem() override;
  // An item with an empty title, no action and no key equivalent, tag 0, showing the view (the
  // item owns it) and keeping it as its content view.
  static std::unique_ptr<QVMenuItem> initWithView(platform::View* view);

  // The view's frame becomes (0, 0) with the size, and the menu's row follows it; nothing
  // without a view.
  void setFrameSize(const platform::Size& size);
  platform::View* contentView() const { return content_view_.data(); }
  void setContentView(platform::View* view) { content_view_ = view; }

 private:
  QPointer<platform::View> content_view_;
};

class QVMenuItemView : public QVView {
  Q_OBJECT
 public:
  // Autoresizes its subviews, flexible in all six ways, holding an empty plain view.
  void initWithFrame(const platform::Rect& frame) override;
  platform::View* contentView() const { return content_view_.data(); }
  // Takes the view as its one subview (the previous one leaves: deleted when the container made
  // it, else parentless for its giver); nil installs a new plain view of the bounds read on
  // entry. The given view's frame waits for the next layout. The held view dies with the container.
  void setContentView(platform::View* view);
  void layoutAllSubviews() override;

 private:
  QPointer<platform::View> content_view_;
  bool made_content_ = false;
};

class MyMenuTitleView : public QVView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return false; }

  double leftContainer() const { return left_container_; }
  void setLeftContainer(double margin) { left_container_ = margin; }
  QVBaseLabel* labelTitle() const { return label_title_; }

 private:
  platform::Rect labelFrame() const;
  double left_container_ = 10;
  QVBaseLabel* label_title_ = nullptr;
};
