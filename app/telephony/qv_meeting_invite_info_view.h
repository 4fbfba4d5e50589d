// QVMeetingInviteInfoView, "会议信息": the meeting's name, join password and join address, and
// "复制会议地址", which puts the invitation text "会议名称:…\n会议密码:…\n会议地址:…\n" on the
// clipboard (read afresh from the login information: "gPcode", else "pcode"; a non-empty
// "shortUrl", else "joinWebUrl"; an absent value as an empty text). A copy counts as done when
// the clipboard reads the text back.
//
// The invite panel's controller writes the three fields at each opening; a short address that
// arrives later ("broadcastManager:upgradedMeetingShortUrl:") replaces the address field at once.
// Banners appear over `titleContainer` (not owned). Main thread only; owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/qv_view.h"

class QVMeetingInviteInfoView : public QVView {
  Q_OBJECT
 public:
  ~QVMeetingInviteInfoView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  QString viewTitleString() const { return QStringLiteral("会议信息"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification();
  void uninstallNotification();

  void upgradedMeetingShortUrl(const platform::Notification& n);
  Q_INVOKABLE void shareInfoButtonDidPressed(const QVariant& sender);
  // The invitation text from the login information.
  static QString invitationText(const QVariantMap& loginInfo);
  void showDismissNormalMessage(const QString& text);
  void showDismissWarningMessage(const QString& text);
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender);

  QVBaseView* titleContainer() const { return title_container_.data(); }
  void setTitleContainer(QVBaseView* view) { title_container_ = view; }
  QVBaseLabel* labelInfoTitle() const { return label_info_title_.data(); }
  QVBaseLabel* labelMeetingName() const { return captions_[0].data(); }
  QVBaseLabel* labelMeetingPassword() const { return captions_[1].data(); }
  QVBaseLabel* labelMeetingJoinUrl() const { return captions_[2].data(); }
  QVBaseTextField* textMeetingName() const { return values_[0].data(); }
  QVBaseTextField* textMeetingPassword() const { return values_[1].data(); }
  QVBaseTextField* textMeetingJoinUrl() const { return values_[2].data(); }
  MyStateButton* buttonCopyString() const { return button_copy_string_.data(); }

 private:
  QPointer<QVBaseView> title_container_;
  QPointer<QVBaseLabel> label_info_title_;
  QPointer<QVBaseLabel> captions_[3];
  QPointer<QVBaseTextField> values_[3];
  QPointer<MyStateButton> button_copy_string_;
};
