// QVMeetingTerminateView: the organiser's question on closing the meeting window, "退出会议":
// leave alone (the default) or end the meeting for all. The two radio buttons share one action in
// one superview and so form one group. The answer is the pair (radioTerminateAll's state, 1 for
// end for all; returnCode, -1000 confirmed), both still readable after the window has closed.
// Owns its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/button.h"

class QVMeetingTerminateView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("退出会议"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();

  Q_INVOKABLE void radioTerminateButtonClicked(const QVariant& sender);
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;

  // Whether the user chose to end the meeting for all.
  bool isTerminateAll() const { return !radio_terminate_all_.isNull() && radio_terminate_all_->state() == 1; }
  QVBaseLabel* labelTerminate() const { return label_terminate_.data(); }
  platform::Button* radioTerminateAll() const { return radio_terminate_all_.data(); }
  QVBaseLabel* labelTerminateAll() const { return label_terminate_all_.data(); }
  platform::Button* radioLeaveOnly() const { return radio_leave_only_.data(); }
  QVBaseLabel* labelLeaveOnly() const { return label_leave_only_.data(); }

 private:
  QPointer<QVBaseLabel> label_terminate_;
  QPointer<platform::Button> radio_terminate_all_;
  QPointer<QVBaseLabel> label_terminate_all_;
  QPointer<platform::Button> radio_leave_only_;
  QPointer<QVBaseLabel> label_leave_only_;
};
