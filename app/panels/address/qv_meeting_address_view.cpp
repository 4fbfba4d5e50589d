#include "app/panels/address/qv_meeting_address_view.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <limits>

#include "app/entry/qv_meeting_utility.h"
#include "app/util/digit_text.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;
using platform::Size;

QVMeetingAddressView::~QVMeetingAddressView() {
  if (!my_server_ip_.isNull()) my_server_ip_->setCallDelegate(nullptr);
  if (!my_server_port_.isNull()) my_server_port_->setCallDelegate(nullptr);
}

void QVMeetingAddressView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  my_server_ip_->setCallDelegate(this);
  my_server_port_->setCallDelegate(this);
}

void QVMeetingAddressView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  // Placed once, 30 left of the cancel button, the same size.
  const Rect cancel = cancelButton()->frame();
  MyStateButton* restore = MyCommonView::normalButtonWithRect(
      Rect(cancel.origin.x - cancel.size.width - 30, cancel.origin.y, cancel.size.width, cancel.size.height),
      QStringLiteral("恢复默认"));
  restore->setTarget(this);
  restore->setAction("defualtButtonDidPressed");
  toolsContainer()->addSubview(restore);
  defualt_button_ = restore;
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingAddressView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingAddressView::installWorkSubviews() {
  my_server_label_ = MyCommonView::stringLabelWithRect(Rect(), QStringLiteral("服务器地址："));
  containerView()->addSubview(my_server_label_);
  my_server_ip_ = MyCommonView::textFieldWithRect(Rect(), QVMeetingUtility::defualtServerIP());
  my_server_ip_->setText(QVMeetingUtility::serverIPString());
  containerView()->addSubview(my_server_ip_);
  my_port_label_ = MyCommonView::stringLabelWithRect(Rect(), QStringLiteral("服务器端口："));
  containerView()->addSubview(my_port_label_);
  my_server_port_ = MyCommonView::textFieldWithRect(Rect(), QVMeetingUtility::defualtServerPort());
  my_server_port_->setText(QVMeetingUtility::serverPortString());
  containerView()->addSubview(my_server_port_);
  layoutWorkSubviews();
}

void QVMeetingAddressView::layoutWorkSubviews() {
  if (my_server_port_.isNull()) return;  // the base's build lays out before the fields exist
  const Size area = containerView()->frame().size;
  const double w = area.width, h = area.height;
  my_server_label_->setFrame(Rect(0, h - 24, 130, 24));
  my_server_ip_->setFrame(Rect(130, h - 26, w - 130, 26));
  my_port_label_->setFrame(Rect(0, h - 72, 130, 24));
  my_server_port_->setFrame(Rect(130, h - 74, w - 130, 26));
}

void QVMeetingAddressView::setFieldText(QVBaseTextField* field, const QString& text) {
  setting_text_ = true;
  field->setText(text);
  setting_text_ = false;
}

bool QVMeetingAddressView::textFieldDidChange(QVBaseTextField* field) {
  if (setting_text_ || field == nullptr) return true;
  const QString text = field->text();
  if (field == my_server_ip_.data()) {
    if (text.size() > kServerIPMaxLength) setFieldText(field, text.left(kServerIPMaxLength));
  } else if (field == my_server_port_.data()) {
    const QString digits = getStringIsNumber(text);
    if (digits.size() > kServerPortMaxLength) {
      setFieldText(field, digits.left(kServerPortMaxLength));
    } else if (digits.size() < text.size()) {
      setFieldText(field, digits);
    }
  }
  return true;
}

QString QVMeetingAddressView::getStringIsNumber(const QString& text) { return digit_text::digitsOnly(text); }

bool QVMeetingAddressView::stringIsNumber(const QString& text) { return digit_text::isAllDigits(text); }

namespace {

// NSString's intValue over a digit string: a value past the 32-bit range reads as its largest.
qint64 int32Value(const QString& digits) {
  constexpr qint64 kMax = std::numeric_limits<int32_t>::max();
  qint64 value = 0;
  for (const QChar c : digits) {
    value = value * 10 + (c.unicode() - '0');
    if (value > kMax) return kMax;
  }
  return value;
}

}  // namespace

QString QVMeetingAddressView::hostOfAddress(const QString& text) {
  // An address copied from a browser brings a scheme and a path the login cannot use.
  QString rest = text.trimmed();
  const qsizetype scheme = rest.indexOf(QLatin1String("://"));
  if (scheme >= 0) rest = rest.mid(scheme + 3);
  static const QRegularExpression tail(QStringLiteral("[/?#]"));
  const qsizetype end = rest.indexOf(tail);
  if (end >= 0) rest = rest.left(end);
  if (rest.isEmpty()) return {};
  const QUrl url(QStringLiteral("https://") + rest, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.port() != -1 || !url.userInfo().isEmpty()) return {};
  return rest;
}

QString QVMeetingAddressView::validationWarning(const QString& host, const QString& port) {
  if (host.trimmed().isEmpty()) return QStringLiteral("服务器地址不能为空，请先输入服务器地址");
  if (hostOfAddress(host).isNull()) return QStringLiteral("服务器地址格式错误，请只输入服务器的主机名或IP地址");
  if (port.isEmpty()) return QStringLiteral("服务器端口不能为空，请先输入服务器端口");
  if (!stringIsNumber(port)) return QStringLiteral("服务器端口内容错误，请输入服务器端口为纯数字");
  const qint64 value = int32Value(port);
  if (value < 0 || value > 65535) return QStringLiteral("服务器端口范围错误，请输入服务器端口(0-65535)");
  // Port 0 names no server: the join would fail and blame the network.
  if (value == 0) return QStringLiteral("服务器端口不能为0，请输入服务器端口(1-65535)");
  return QString();
}

void QVMeetingAddressView::enterButtonDidPressed(const QVariant&) {
  const QString host = my_server_ip_->text();
  const QString port = my_server_port_->text();
  const QString warning = validationWarning(host, port);
  if (!warning.isNull()) {
    showDismissWarningMessage(warning);
    return;
  }
  QVMeetingUtility::setServerIP(hostOfAddress(host));
  QVMeetingUtility::setServerPort(port);
  closePanelWindow();
}

void QVMeetingAddressView::cancelButtonDidPressed(const QVariant&) {
  setReturnCode(0);
  closePanelWindow();
}

// Fills the fields only: the defaults are stored by confirm, so cancel keeps what was stored.
void QVMeetingAddressView::defualtButtonDidPressed(const QVariant&) {
  setFieldText(my_server_ip_, QVMeetingUtility::defualtServerIP());
  setFieldText(my_server_port_, QVMeetingUtility::defualtServerPort());
}
