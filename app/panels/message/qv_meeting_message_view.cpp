#include "app/panels/message/qv_meeting_message_view.h"

#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"

using platform::Rect;
using platform::Size;

namespace {

struct Switch {
  const char* text;
  const char* key;
};
// In tag order 1 to 4, which is their order on screen.
const Switch kSwitches[4] = {
    {"群聊", "save.msg.notif.chat.public"},
    {"私聊", "save.msg.notif.chat.private"},
    {"举手", "save.msg.notif.user.handup"},
    {"系统消息", "save.msg.notif.user.system"},
};

}  // namespace

const std::array<QString, 4>& QVMeetingMessageView::storedKeys() {
  static const std::array<QString, 4> keys = {
      QStringLiteral("save.msg.notif.user.system"), QStringLiteral("save.msg.notif.user.handup"),
      QStringLiteral("save.msg.notif.chat.public"), QStringLiteral("save.msg.notif.chat.private")};
  return keys;
}

void QVMeetingMessageView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  resetCurrentMessageButtonDefualtsState();
  check_[3]->setHidden(true);
  label_[3]->setHidden(true);
}

void QVMeetingMessageView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

// The controls keep the frames they were made with.
void QVMeetingMessageView::layoutAllSubviews() { QVMeetingBaseView::layoutAllSubviews(); }

void QVMeetingMessageView::installWorkSubviews() {
  const Size area = containerView()->frame().size;
  const double w = area.width, h = area.height;
  label_container_ = MyCommonView::stringLabelWithRect(Rect(0, h - 24, w, 24), QStringLiteral("在浮动提示框显示如下消息："));
  containerView()->addSubview(label_container_);
  double x = 0;
  for (int i = 0; i < 4; ++i) {
    platform::Button* box = MyCommonView::checkButtonWithRect(Rect(x, h - 73, 24, 25), i + 1);
    box->setTarget(this);
    box->setAction("checkMessageButtonClicked");
    containerView()->addSubview(box);
    check_[i] = box;
    const QString text = QString::fromUtf8(kSwitches[i].text);
    const double width = Trim::sizeWithFontSize(text, 13).width();
    QVBaseLabel* label = MyCommonView::stringLabelWithRect(Rect(x + 24, h - 72, width, 24), text);
    containerView()->addSubview(label);
    label_[i] = label;
    x += 24 + width + 45;
  }
  layoutAllSubviews();
}

platform::Button* QVMeetingMessageView::checkForKey(const QString& key) const {
  for (int i = 0; i < 4; ++i) {
    if (key == QLatin1String(kSwitches[i].key)) return check_[i].data();
  }
  return nullptr;
}

void QVMeetingMessageView::resetCurrentMessageButtonDefualtsState() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (const QString& key : storedKeys()) {
    // Anything but a number or its text reads as off.
    const int64_t value = QVIntegerValue(center->userDefaults(key));
    if (platform::Button* box = checkForKey(key)) box->setState(value != 0 ? 1 : 0);
  }
}

void QVMeetingMessageView::checkMessageButtonClicked(const QVariant& sender) {
  auto* box = qobject_cast<platform::Button*>(sender.value<QObject*>());
  if (box == nullptr) return;
  platform::log(QStringLiteral("checkTag: %1, state: %2").arg(box->tag()).arg(box->state()));
}

void QVMeetingMessageView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (const QString& key : storedKeys()) {
    if (platform::Button* box = checkForKey(key)) center->resetDefaults(key, QVStringFromInteger(box->state()));
  }
  closePanelWindow();
}
