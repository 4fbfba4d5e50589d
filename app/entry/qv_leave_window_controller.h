// The leave window: a 460 × 225 panel ("QVMeetingWindow", level 1, fixed size) that asks whether
// to leave the meeting, naming it when the login answer holds "confName". Its content view,
// QVMeetingLeaveView, keeps the answer in returnCode: -1000 after the confirm button, Return or
// keypad Enter; 0 after cancel, Escape or the window's close button. The meeting window runs it
// with doModal and reads the code from the content view it holds. Every close takes the panel out
// of the coordinator's registry ("MyLeaveWindowControllerKey") on the main run loop's next
// default-mode turn, after doModal has returned, so the next request builds a fresh one. Main
// thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

inline constexpr char kLeaveWindowControllerKey[] = "MyLeaveWindowControllerKey";

class QVMeetingLeaveView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("离开会议"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  // The "confName" of the login answer, or a null text.
  static QString getMeetingLabelTitle();
  // The question for a meeting name (null: the fallback question).
  static QString questionForMeetingName(const QString& name);
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;

  QVBaseLabel* labelLeave() const { return label_leave_.data(); }

 private:
  QPointer<QVBaseLabel> label_leave_;
};

class QVLeaveViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVLeaveViewController() override;
};

class QVLeaveWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 225); }
  static std::shared_ptr<QVLeaveWindowController> createLeaveWindowController();
  // Registers the factory of "MyLeaveWindowControllerKey" with the coordinator.
  static void registerWithCoordinator();

  ~QVLeaveWindowController() override;
  QObject* viewControllerObject() const { return viewController(); }
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);

  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  void callSuperWillClose(const platform::Notification& n);
  // Always the frame of a 460 × 225 content area.
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }

  QVMeetingLeaveView* leaveView() const { return qobject_cast<QVMeetingLeaveView*>(contentView()); }
};
