// The message notification panel, "消息通知": check boxes for public chat, private chat and raised
// hands (and a hidden one for system information), each mirroring one "save.msg.notif." key as
// "1" or "0". The keys are read when the panel is built and all four written on confirm; cancel,
// Escape and the window's close store nothing. Owns its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <array>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/button.h"

class QVMeetingMessageView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  // The keys in the order they are read and written (system, hand, public, private).
  static const std::array<QString, 4>& storedKeys();

  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("消息通知"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void resetCurrentMessageButtonDefualtsState();

  Q_INVOKABLE void checkMessageButtonClicked(const QVariant& sender);
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;

  QVBaseLabel* labelContainer() const { return label_container_.data(); }
  platform::Button* checkPublic() const { return check_[0].data(); }
  platform::Button* checkPrivate() const { return check_[1].data(); }
  platform::Button* checkHandUp() const { return check_[2].data(); }
  platform::Button* checkSysInfo() const { return check_[3].data(); }
  QVBaseLabel* labelPublic() const { return label_[0].data(); }
  QVBaseLabel* labelPrivate() const { return label_[1].data(); }
  QVBaseLabel* labelHandUp() const { return label_[2].data(); }
  QVBaseLabel* labelSysInfo() const { return label_[3].data(); }

 private:
  // The check box stored under `key`.
  platform::Button* checkForKey(const QString& key) const;

  QPointer<QVBaseLabel> label_container_;
  std::array<QPointer<platform::Button>, 4> check_;  // tags 1 to 4
  std::array<QPointer<QVBaseLabel>, 4> label_;
};
