// QVMeetingSetNameView, "修改姓名": the local participant renames themself. The field starts
// with the name the local user's session holds and keeps at most 30 UTF-16 units (a cut never
// splits a surrogate pair). Confirm checks the network, an empty name and the user ID, then
// sends the rename (with the local line's number as user data while a telephone line is
// linked); once the engine takes it the name becomes the remembered login name
// ("loginUserName", "testLoginUserName") and the window closes. A refused rename says so, stores
// nothing and keeps the dialog open. Return typed in the field confirms; a cut at 30 says so.
// Cancel and Escape (also typed in the field) only close. Main thread only; owns its
// subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/controls/base_text_field.h"

class QVMeetingSetNameView : public QVMeetingBaseView, public QVTextFieldDelegate, public QVTextFieldEventDelegate {
  Q_OBJECT
 public:
  static constexpr int kMaxNameLength = 30;

  ~QVMeetingSetNameView() override;
  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("修改姓名"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification() {}
  void uninstallNotification() {}

  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;
  bool textFieldDidChange(QVBaseTextField* field) override;
  std::optional<bool> textFieldKeyUp(QVBaseTextField* field, const platform::Event* e) override;

  static constexpr char kNameCutMessage[] = "用户昵称最多30个字符，超出部分已截去";

  QVBaseTextField* userName() const { return user_name_.data(); }

 private:
  QPointer<QVBaseTextField> user_name_;
};
