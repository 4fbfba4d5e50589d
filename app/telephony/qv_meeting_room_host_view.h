// QVMeetingRoomHostView, "获取主持人": an attendee who knows the host password takes the host
// role. The masked field holds digits only (at most 15). Confirm checks, in order: already host
// (nothing happens), the network, an empty field, the user ID, a missing host code, a wrong
// password; a match stores the password as the secure item "cache.user.hostPassword" (the shell
// deletes it at each start) and asks the engine for the role; a granted one (which the bridge
// announces to the room in "room.transfer.host") closes the dialog, a refused one says so and
// keeps it open. Return typed in the field confirms and Escape cancels, as they do on the panel.
//
// Prefill: the stored host password, and outside a launched or joined meeting also the login
// form's "loginPassword", whichever equals the host code. No password is ever logged. Main thread
// only; owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/controls/base_text_field.h"

inline constexpr char kHostPasswordSecretName[] = "cache.user.hostPassword";

class QVMeetingRoomHostView : public QVMeetingBaseView, public QVTextFieldDelegate, public QVTextFieldEventDelegate {
  Q_OBJECT
 public:
  static constexpr int kMaxPasswordLength = 15;

  ~QVMeetingRoomHostView() override;
  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("获取主持人"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification() {}
  void uninstallNotification() {}

  void resetCachedPassword();
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;
  bool textFieldDidChange(QVBaseTextField* field) override;
  std::optional<bool> textFieldKeyUp(QVBaseTextField* field, const platform::Event* e) override;
  // The ASCII digits of the text, in order.
  static QString getStringIsNumber(const QString& text);
  static bool stringIsNumber(const QString& text);

  QVBaseTextField* hostPassword() const { return host_password_.data(); }

 private:
  QPointer<QVBaseTextField> host_password_;
};
