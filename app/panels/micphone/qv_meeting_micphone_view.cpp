/*
 * Builds the audio panel's two device rows and its check box, and places them inside the base's
 * container. Building and placing are separate steps: the controls are made once with provisional
 * frames, and each layout pass then computes their frames from the container's current size.
 * Clicks reach the panel through target and action names; the check box's click is logged and
 * cancel closes the window.
 */
#include "app/panels/micphone/qv_meeting_micphone_view.h"

#include "app/platform/foundation/log.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"

using platform::Rect;
using platform::Size;

namespace {

const QString kAutoLevelText = QStringLiteral("自动调节");

QVBaseView* icon(const QString& name) {
  auto* view = platform::make<QVBaseView>(Rect(0, 0, 104, 104));
  view->setIsImageScale(true);
  view->setImageNormal(MyCommonView::imageWithName(name, QStringLiteral("png")));
  return view;
}

QVPopUpButton* devices() {
  QVPopUpButton* popup = MyCommonView::popupButtonWithRect(Rect(0, 0, 100, 24));
  popup->addItemWithTitle(QStringLiteral("默认设备"));
  return popup;
}

// On the scale of 0 to 20 used here, 17 fills 85 percent of the track and 6 fills 30.
QVLevelMeterView* meter(double value) {
  auto* level = platform::make<QVLevelMeterView>(Rect(0, 0, 100, 20));
  level->setMinValue(0);
  level->setMaxValue(20);
  level->setDoubleValue(0);
  level->setDoubleValue(value);
  return level;
}

}  // namespace

void QVMeetingMicphoneView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
}

void QVMeetingMicphoneView::installAllSubviews() {
  // Without this check a second call would add a second set of controls to the container.
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingMicphoneView::layoutAllSubviews() {
  // The base goes first because it sizes the container, and the rows are measured from that size.
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingMicphoneView::installWorkSubviews() {
  platform::View* area = containerView();
  // The action is passed as the name of an invokable method, so renaming one of those methods
  // means changing its string here too.
  auto test = [this, area](const char* action) {
    MyStateButton* b = MyCommonView::hoverButtonWithRect(Rect(0, 0, 64, 26), QStringLiteral("测试"));
    b->setTarget(this);
    b->setAction(action);
    area->addSubview(b);
    return b;
  };
  icon_speak_ = icon(QStringLiteral("SettingPanel-icon-扬声器@2x"));
  area->addSubview(icon_speak_);
  popup_speak_ = devices();
  area->addSubview(popup_speak_);
  level_speak_ = meter(17);
  area->addSubview(level_speak_);
  test_speak_ = test("speakTestButtonDidPressed");
  icon_micphone_ = icon(QStringLiteral("SettingPanel-icon-麦克风@2x"));
  area->addSubview(icon_micphone_);
  popup_micphone_ = devices();
  area->addSubview(popup_micphone_);
  level_micphone_ = meter(6);
  area->addSubview(level_micphone_);
  test_micphone_ = test("micphoneTestButtonDidPressed");
  platform::Button* box = MyCommonView::checkButtonWithRect(Rect(0, 0, 24, 25), kAutoLevelTag);
  box->setTarget(this);
  box->setAction("checkMessageButtonClicked");
  area->addSubview(box);
  check_auto_level_ = box;
  // This label is assigned last, and layoutWorkSubviews() tests it alone to learn whether the
  // controls exist. A control added after it would still be null when that test passes.
  label_auto_level_ = MyCommonView::stringLabelWithRect(Rect(0, 0, 0, 24), kAutoLevelText);
  area->addSubview(label_auto_level_);
  layoutAllSubviews();
}

void QVMeetingMicphoneView::layoutWorkSubviews() {
  if (label_auto_level_.isNull()) return;  // the base's build lays out before the controls exist
  const Size area = containerView()->frame().size;
  const double w = area.width, h = area.height;
  // Each row: the icon at the left, its top at the row's top; the rest from x 124.
  auto row = [w](double top, QVBaseView* icon, QVPopUpButton* popup, QVLevelMeterView* level, MyStateButton* test) {
    icon->setFrame(Rect(0, top - 104, 104, 104));
    popup->setFrame(Rect(124, top - 26, w - 124, 24));
    // The 208 is 124 on the left, the 64 of the button and a gap of 20. With a width of 400 the
    // meter runs from 124 to 316 and the button from 336 to 400.
    level->setFrame(Rect(124, top - 66, w - 208, 20));
    test->setFrame(Rect(w - 64, top - 69, 64, 26));
  };
  // Y grows upwards, so a row's top is its largest y. With a container height of 262 the speaker
  // icon sits at 262 - 104 = 158; the microphone row's top is 118 and its icon sits at 14.
  row(h, icon_speak_, popup_speak_, level_speak_, test_speak_);
  row(h - 144, icon_micphone_, popup_micphone_, level_micphone_, test_micphone_);
  check_auto_level_->setFrame(Rect(124, h - 255, 24, 25));
  // The label was made with width 0; its real width is measured from the same text here.
  label_auto_level_->setFrame(Rect(148, h - 254, Trim::sizeWithFontSize(kAutoLevelText, 13).width(), 24));
}

void QVMeetingMicphoneView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }

void QVMeetingMicphoneView::checkMessageButtonClicked(const QVariant& sender) {
  auto* box = qobject_cast<platform::Button*>(sender.value<QObject*>());
  // A sender that is not a button, or is null, is ignored.
  if (box == nullptr) return;
  platform::log(QStringLiteral("checkTag: %1, state: %2").arg(box->tag()).arg(box->state()));
}
