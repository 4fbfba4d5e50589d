#include "tools/gallery/meeting_window_page.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/meeting_banners.h"
#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/records/qv_recording_status.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Color;
using platform::Rect;

// The meeting window's centre area, in the white it shows through.
class CentreStage : public platform::View {
  Q_OBJECT
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext::current()->fillRect(bounds(), QColor(238, 240, 244));
  }
};

class MeetingWindowCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    // Each strip shows the state's recording status when it is made; the state is put back.
    QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
    const int64_t saved = center->recordingStatus();
    const std::pair<int64_t, const char*> states[] = {
        {0, "Recording strip: none"},
        {QVRecordingStatus::kBitRecording, "recording"},
        {QVRecordingStatus::kBitPaused, "paused (the start button resumes)"}};
    double x = 20;
    for (const auto& [status, title] : states) {
      caption(x, 8, QString::fromUtf8(title));
      // Has to come before the strip is made, which takes no status of its own. The strips stand
      // 240 apart, at x = 20, 260 and 500.
      center->setRecordingStatus(status);
      auto* strip = platform::make<QVMeetingRecorderView>(Rect(x, 26, 180, 42), this);
      strip->setAlphaValue(1.0);
      x += 240;
    }
    center->setRecordingStatus(saved);

    caption(20, 90, QStringLiteral("Banners over the centre container (each replaces the last of its kind)"));
    const char* actions[] = {"plainMessage", "plainWarning", "newMessage", "newWarning", "verticalNotice"};
    const char* titles[] = {"Plain message", "Plain warning", "New message", "New warning", "At 0.5"};
    for (int i = 0; i < 5; ++i) {
      // Buttons are 120 wide and 130 apart, so the fifth starts at 540 and ends at 660. The two
      // arrays are matched by index and need the same length as the loop.
      MyStateButton* b = MyCommonView::normalButtonWithRect(Rect(20 + i * 130, 108, 120, 28), QString::fromUtf8(titles[i]));
      addSubview(b);
      b->setTarget(this);
      // The action is a plain string that must match the name of a Q_INVOKABLE method below. The
      // compiler does not check this, so rename both together.
      b->setAction(actions[i]);
    }
    // Starts at y = 146, below the buttons, which end at 136. It is set before build returns, and
    // so before a button can be clicked.
    stage_ = platform::make<CentreStage>(Rect(20, 146, 760, 394), this);
  }

  Q_INVOKABLE void plainMessage(const QVariant&) {
    onStage([] { QVMeetingBanners::shared().showMainWindowAlertMessage(QStringLiteral("主持人已打开会议锁定")); });
  }
  Q_INVOKABLE void plainWarning(const QVariant&) {
    onStage([] { QVMeetingBanners::shared().showMainWindowAlertWarning(QStringLiteral("本机网络连接已断开")); });
  }
  Q_INVOKABLE void newMessage(const QVariant&) {
    onStage([] { QVMeetingBanners::shared().showMainWindowAlertMessageNew(QStringLiteral("成功连接至网络会议！")); });
  }
  Q_INVOKABLE void newWarning(const QVariant&) {
    onStage([] { QVMeetingBanners::shared().showMainWindowAlertWarningNew(QStringLiteral("本次操作不成功")); });
  }
  Q_INVOKABLE void verticalNotice(const QVariant&) {
    // This one spells out its look: 28-point type, one nearly white colour at 224/255 opacity and
    // black at 166/255, about 65 percent. The 0.5 is the value the button's title names.
    onStage([] {
      QVMeetingBanners::shared().showMainWindowAlertMessageNew(
          QStringLiteral("王小明成为主讲人"), QVBaseFont::systemFontOfSize(28),
          Color::colorWithDeviceRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 224 / 255.0),
          Color::colorWithDeviceRed(0, 0, 0, 166 / 255.0), 0.5, 5.0);
    });
  }

 private:
  // The banners go over the stage for this one show, then over the meeting window again.
  void onStage(const std::function<void()>& show) {
    // The guarded pointer turns null if the stage is deleted, so the provider can return null but
    // not a dangling view.
    QPointer<platform::View> stage(stage_);
    QVMeetingBanners::shared().setControlViewProvider([stage] { return stage.data(); });
    show();
    // Must follow show(), which runs directly and needs the stage as its target. Leaving the
    // provider set would send later banners to this page.
    QVMeetingBanners::shared().setControlViewProvider(nullptr);
  }
  CentreStage* stage_ = nullptr;
};

}  // namespace

QWidget* makeMeetingWindowPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<MeetingWindowCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "meeting_window_page.moc"
