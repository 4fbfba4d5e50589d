// QVMeetingInfoView: the meeting's name in large type and, under it, the guests' password
// line, kept up to date from the coordinator: filled from the quick login's meeting
// information when the local user has joined, emptied when the local user has left. It can
// copy a three-line invitation (topic, link, password) to the clipboard. The host's own code
// is never shown or copied. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/qv_view.h"

namespace platform {
struct Notification;
}

class QVMeetingInfoView : public QVView {
  Q_OBJECT
 public:
  ~QVMeetingInfoView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void installViewTextField();
  void layoutAllSubviews() override;
  void layoutAllSubviews(const platform::Size& size);
  void installNotification();
  void uninstallNotification();

  void didReceiveConnectResult(const platform::Notification& n);
  void didReceiveJoinResultSuccess(const platform::Notification& n);
  void didSelfLeaveBroadcastFor(const platform::Notification& n);
  void resetMeetingInfoByJoinSuccess();

  void setMeetingName(const QString& name);
  void setMeetingHostName(const QString& name);
  void setMeetingPassword(const QString& password);
  // Copies "会议主题:…\n会议链接:…\n会议密码:…\n" and confirms it on the meeting window; a
  // value the meeting information lacks leaves its line empty after the label.
  void shareMeetingInfoOnLongPressTap();
  // The invitation text for a meeting information dictionary.
  static QString invitationText(const QVariantMap& info);

  QString strMeetingName() const { return str_meeting_name_; }
  QString strMeetingHost() const { return str_meeting_host_; }
  QString strMeetingPassword() const { return str_meeting_password_; }
  QVBaseTextField* inputName() const { return input_name_; }
  QVBaseTextField* inputPassword() const { return input_password_; }

 private:
  QString str_meeting_name_;
  QString str_meeting_host_;
  QString str_meeting_password_;
  QPointer<QVBaseTextField> input_name_;
  QPointer<QVBaseTextField> input_password_;
};
