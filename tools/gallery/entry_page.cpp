/*
 * Puts live entry and panel views on one canvas at fixed frames, each under a caption 16 points
 * above it. The canvas owns the views and the page owns the canvas, so deleting the page frees
 * them all. Sample texts are set directly on the views' own fields and no meeting is joined.
 */
#include "tools/gallery/entry_page.h"

#include "app/entry/qv_leave_window_controller.h"
#include "app/entry/qv_meeting_login_views.h"
#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/panelbase/qv_meeting_base_view.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

class EntryCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    caption(20, 2, QStringLiteral("Login form (s = 0.7), name typed, password masked"));
    auto* form = platform::make<QVMeetingLoginView>(Rect(20, 18, 358.4, 200), this);
    // The scale is set apart from the frame, whose width of 358.4 is already chosen for 0.7;
    // change the two together.
    form->setSizeScale(0.7);
    form->userName()->setText(QStringLiteral("王小明"));
    form->userPassword()->setText(QStringLiteral("246810"));

    caption(420, 2, QStringLiteral("Joining overlay"));
    auto* joining = platform::make<QVMeetingJoiningView>(Rect(420, 18, 360, 250), this);
    joining->labelState()->setText(QStringLiteral("正在加入会议..."));

    caption(20, 274, QStringLiteral("Leave question (no meeting name)"));
    platform::make<QVMeetingLeaveView>(Rect(20, 290, 420, 225), this);

    caption(470, 274, QStringLiteral("Panel header strip, coloured"));
    auto* header = platform::make<QVMeetingHeaderView>(Rect(470, 290, 310, 22), this);
    header->setBackgroundColor(platform::Color::colorWithDeviceRed(0.85, 0.9, 1.0, 1.0));

    caption(470, 318, QStringLiteral("Panel base view"));
    auto* base = platform::make<QVMeetingBaseView>(Rect(470, 334, 310, 210), this);
    // The strips come from this explicit call, made once the view has its frame.
    base->installAllSubviews();
  }
};

}  // namespace

QWidget* makeEntryPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<EntryCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "entry_page.moc"
