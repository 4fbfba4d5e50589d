// The server address panel, "服务器设置": the quick-login host and port ("ServerIP",
// "ServerPort", kept by QVMeetingUtility). What is typed is filtered as it is typed (the host at
// most 30 UTF-16 units, the port only ASCII digits, at most 10); confirm validates both and stores
// them (the host without a scheme or path pasted with it, the port as typed; port 0 is refused),
// a failure shows its warning and stores nothing; "恢复默认" puts the built-in defaults into the
// fields for confirm to store. The panel is both fields' call delegate and clears that when it goes. Owns
// its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/controls/base_text_field.h"

class QVMeetingAddressView : public QVMeetingBaseView, public QVTextFieldDelegate {
  Q_OBJECT
 public:
  static constexpr int kServerIPMaxLength = 30;
  static constexpr int kServerPortMaxLength = 10;

  ~QVMeetingAddressView() override;
  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("服务器设置"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();

  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void defualtButtonDidPressed(const QVariant& sender);
  bool textFieldDidChange(QVBaseTextField* field) override;

  // Whether the text is all ASCII digits (an empty text is not).
  static bool stringIsNumber(const QString& text);
  // The text's ASCII digits, in order.
  static QString getStringIsNumber(const QString& text);
  // The host an address names, without a scheme, path, query or fragment around it; a null text
  // when what is left is no bare host (empty, a port or user in it, characters no host has).
  static QString hostOfAddress(const QString& text);
  // The warning confirm gives for these texts, or a null text when they pass.
  static QString validationWarning(const QString& host, const QString& port);

  MyStateButton* defualtButton() const { return defualt_button_.data(); }
  QVBaseLabel* myServerLabel() const { return my_server_label_.data(); }
  QVBaseTextField* myServerIP() const { return my_server_ip_.data(); }
  QVBaseLabel* myPortLabel() const { return my_port_label_.data(); }
  QVBaseTextField* myServerPort() const { return my_server_port_.data(); }

 private:
  // Texts the panel sets itself are not filtered.
  void setFieldText(QVBaseTextField* field, const QString& text);

  bool setting_text_ = false;
  QPointer<MyStateButton> defualt_button_;
  QPointer<QVBaseLabel> my_server_label_;
  QPointer<QVBaseTextField> my_server_ip_;
  QPointer<QVBaseLabel> my_port_label_;
  QPointer<QVBaseTextField> my_server_port_;
};
