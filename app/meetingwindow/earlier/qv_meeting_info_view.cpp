/*
 * Keeps the name, host and password as strings and mirrors two of them into read-only text fields.
 * Building makes the fields first, then registers for the coordinator's notifications and clears
 * the strings. On a successful join the values are read from QVMeetingCenter's login dictionary
 * and go through the setters, which store the string, update its field where there is one and ask
 * for a redraw. The invitation bypasses the stored strings and reads the same dictionary at the
 * moment of copying.
 */
#include "app/meetingwindow/earlier/qv_meeting_info_view.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/resources/base_font.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {
using namespace QVNotif;
// installNotification ties these names to their handlers by index, so a changed order here would
// connect a notification to the wrong handler.
const char* const kObserved[] = {broadcastManager_didReceiveBroadcastConnectResult_,
                                 broadcastManager_didReceiveJoinResultSuccess_selfUserID_,
                                 broadcastManager_didSelfLeaveBroadcastFor_};

// A value of the meeting information as text; a missing one is a null string.
QString infoText(const QVariantMap& info, const char* key) {
  const QVariant value = info.value(QLatin1String(key));
  return value.isValid() && !value.isNull() ? value.toString() : QString();
}
bool hasInfo(const QVariantMap& info, const char* key) {
  const QVariant value = info.value(QLatin1String(key));
  return value.isValid() && !value.isNull();
}
// The guests' code, else the plain meeting code.
QString passwordOf(const QVariantMap& info) {
  // The choice goes by presence, not by content: a "gPcode" that is there but empty still wins
  // over "pcode" and gives an empty password.
  return hasInfo(info, "gPcode") ? infoText(info, "gPcode") : infoText(info, "pcode");
}
}  // namespace

QVMeetingInfoView::~QVMeetingInfoView() { uninstallNotification(); }

void QVMeetingInfoView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  installNotification();
  // The setters run after the fields exist, so that these calls replace the sample texts the
  // fields were made with.
  setMeetingName(QString());
  setMeetingHostName(QString());
  setMeetingPassword(QString());
}

void QVMeetingInfoView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  installViewTextField();
}

void QVMeetingInfoView::installViewTextField() {
  const Rect b = bounds();
  // Both fields start on this same frame; layoutAllSubviews gives each its own row.
  const Rect frame(0, b.size.height - 72, b.size.width, 72);
  auto make = [this, &frame](const Color& colour, double font_size, const QString& text) {
    auto* field = platform::make<QVBaseTextField>(frame);
    field->setBordered(false);
    field->setBezeled(false);
    field->setEditable(false);
    field->setSelectable(true);
    field->setBezelStyle(1);
    field->setTextColor(colour);
    field->setTextAlignment(0);
    field->setFont(QVBaseFont::boldSystemFontOfSize(font_size));
    field->setText(text);
    addSubview(field);
    return field;
  };
  input_name_ = make(Color::blackColor(), 28, QStringLiteral("会议名称"));
  input_password_ = make(Color::colorWithDeviceRed(0.6, 0.6, 0.6, 1.0), 20, QStringLiteral("会议密码："));
}

void QVMeetingInfoView::layoutAllSubviews() { layoutAllSubviews(bounds().size); }

void QVMeetingInfoView::layoutAllSubviews(const Size& size) {
  (void)size;  // the bounds are read again
  // y counts upwards here. In a view 90 points high the name takes 38 to 80 and the password line
  // -2 to 30.
  const Rect b = bounds();
  if (input_name_) input_name_->setFrame(Rect(0, b.size.height - 52, b.size.width, 42));
  if (input_password_) input_password_->setFrame(Rect(0, b.size.height - 92, b.size.width, 32));
}

void QVMeetingInfoView::installNotification() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVMeetingInfoView::didReceiveConnectResult, QString::fromLatin1(kObserved[0]));
  center.addObserver(this, &QVMeetingInfoView::didReceiveJoinResultSuccess, QString::fromLatin1(kObserved[1]));
  center.addObserver(this, &QVMeetingInfoView::didSelfLeaveBroadcastFor, QString::fromLatin1(kObserved[2]));
}

void QVMeetingInfoView::uninstallNotification() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : kObserved) center.removeObserver(this, QString::fromLatin1(name));
}

void QVMeetingInfoView::didReceiveConnectResult(const platform::Notification& n) { (void)n; }

void QVMeetingInfoView::didReceiveJoinResultSuccess(const platform::Notification& n) {
  (void)n;
  resetMeetingInfoByJoinSuccess();
}

void QVMeetingInfoView::didSelfLeaveBroadcastFor(const platform::Notification& n) {
  (void)n;
  setMeetingName(QString());
  setMeetingHostName(QString());
  // Empty rather than null, unlike after initWithFrame. The screen is the same either way, because
  // setMeetingPassword tests isEmpty.
  setMeetingPassword(QStringLiteral(""));
}

// The notification's own contents are not used, so the login dictionary must already be filled
// when the join success is posted.
void QVMeetingInfoView::resetMeetingInfoByJoinSuccess() {
  const QVariantMap info = QVMeetingCenter::sharedInstance()->loginInfoDictionary();
  setMeetingName(infoText(info, "confName"));
  setMeetingHostName(infoText(info, "hostName"));
  setMeetingPassword(passwordOf(info));
}

void QVMeetingInfoView::setMeetingName(const QString& name) {
  str_meeting_name_ = name;
  if (input_name_) input_name_->setText(name.isNull() ? QStringLiteral("") : name);
  setNeedsDisplay(true);
}

// The host's name has no text field: it is kept only for strMeetingHost.
void QVMeetingInfoView::setMeetingHostName(const QString& name) {
  str_meeting_host_ = name;
  setNeedsDisplay(true);
}

void QVMeetingInfoView::setMeetingPassword(const QString& password) {
  str_meeting_password_ = password;
  // The label goes away together with the password: "8888" gives "会议密码：8888", an empty one gives
  // an empty line and not a bare label.
  const QString line = password.isEmpty() ? QStringLiteral("") : QStringLiteral("会议密码：%1").arg(password);
  if (input_password_) input_password_->setText(line);
  setNeedsDisplay(true);
}

QString QVMeetingInfoView::invitationText(const QVariantMap& info) {
  // The three values go into one arg call, which replaces the markers in a single pass. With
  // chained calls a meeting name containing "%2" would have the link put into it.
  return QStringLiteral("会议主题:%1\n会议链接:%2\n会议密码:%3\n")
      .arg(infoText(info, "confName"), infoText(info, "shortUrl"), passwordOf(info));
}

void QVMeetingInfoView::shareMeetingInfoOnLongPressTap() {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  const QString text = invitationText(QVMeetingCenter::sharedInstance()->loginInfoDictionary());
  auto* data = new QMimeData();
  data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
  data->setText(text);
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  coordinator->showMainWindowAlertMessageNew(QStringLiteral("复制会议链接成功"));
}
