// The audio settings panel, "音频设置": a speaker row and a microphone row, each an icon, a
// device pop-up with the one item "默认设备", a level meter (fixed at 17 and 6 of 20) and a "测试"
// button, and under them the "自动调节" check box. A fixed face: nothing here reads or changes an
// audio device, a volume or a setting. Confirm closes the window with returnCode -1000 as the
// base's does, storing nothing; cancel and Escape close it with 0. Owns its subviews. Main thread
// only.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/panels/micphone/qv_level_meter_view.h"
#include "app/platform/appkit/button.h"
#include "app/viewkit/controls/qv_pop_up_button.h"

class QVMeetingMicphoneView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  static constexpr qint64 kAutoLevelTag = 255;

  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("音频设置"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();

  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void speakTestButtonDidPressed(const QVariant&) {}
  Q_INVOKABLE void micphoneTestButtonDidPressed(const QVariant&) {}
  Q_INVOKABLE void checkMessageButtonClicked(const QVariant& sender);

  QVBaseView* iconSpeakView() const { return icon_speak_.data(); }
  QVPopUpButton* popupSpeak() const { return popup_speak_.data(); }
  QVLevelMeterView* levelSpeakView() const { return level_speak_.data(); }
  MyStateButton* butttonSpeakTest() const { return test_speak_.data(); }
  QVBaseView* iconMicphoneView() const { return icon_micphone_.data(); }
  QVPopUpButton* popupMicphone() const { return popup_micphone_.data(); }
  QVLevelMeterView* levelMicphoneView() const { return level_micphone_.data(); }
  MyStateButton* butttonMicphoneTest() const { return test_micphone_.data(); }
  platform::Button* checkMicphoneAutoLevel() const { return check_auto_level_.data(); }
  QVBaseLabel* labelMicphoneAutoLevel() const { return label_auto_level_.data(); }

 private:
  QPointer<QVBaseView> icon_speak_;
  QPointer<QVPopUpButton> popup_speak_;
  QPointer<QVLevelMeterView> level_speak_;
  QPointer<MyStateButton> test_speak_;
  QPointer<QVBaseView> icon_micphone_;
  QPointer<QVPopUpButton> popup_micphone_;
  QPointer<QVLevelMeterView> level_micphone_;
  QPointer<MyStateButton> test_micphone_;
  QPointer<platform::Button> check_auto_level_;
  QPointer<QVBaseLabel> label_auto_level_;
};
