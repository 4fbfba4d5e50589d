/*
 * Three telephony dialogs are placed on a canvas, with two buttons that raise banners over the
 * first one. build() creates the call panel before the buttons and keeps a pointer to it, because
 * the button actions later pass its title container to the banner helpers. A click travels from
 * the button, by target and action name, back to this canvas.
 */
#include "tools/gallery/telephony_page.h"

#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/telephony/qv_meeting_call_phone_view.h"
#include "app/telephony/qv_meeting_room_host_view.h"
#include "app/telephony/qv_meeting_set_name_view.h"
#include "app/viewkit/resources/my_common_view.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

class TelephonyCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    caption(5, 2, QStringLiteral("Call my phone (a number typed)"));
    call_ = platform::make<QVMeetingCallPhoneView>(Rect(5, 18, 460, 215), this);
    call_->textCallPhone()->setText(QStringLiteral("13900000001"));
    caption(5, 240, QStringLiteral("Claim host"));
    platform::make<QVMeetingRoomHostView>(Rect(5, 256, 460, 215), this);
    caption(475, 2, QStringLiteral("Banners over the call panel's title strip"));
    button(475, 20, QStringLiteral("Notice"), "notice");
    button(475, 56, QStringLiteral("Warning"), "warning");
    caption(475, 240, QStringLiteral("Rename"));
    platform::make<QVMeetingSetNameView>(Rect(475, 256, 320, 215), this);
  }
  // Reached by name through the meta-object, so it must stay Q_INVOKABLE, and a new name must also
  // go into the string given to button() in build(). The same holds for warning().
  Q_INVOKABLE void notice(const QVariant&) {
    QVCallNumberUtility::showDismissAlertView(QStringLiteral("呼叫电话连接成功"), call_->titleContainer());
  }
  Q_INVOKABLE void warning(const QVariant&) {
    QVCallNumberUtility::showDismissWarningView(QStringLiteral("参会人电话占线，请重试"), call_->titleContainer());
  }

 private:
  void button(double x, double y, const QString& title, const char* action) {
    MyStateButton* b = MyCommonView::normalButtonWithRect(Rect(x, y, 120, 28), title);
    addSubview(b);
    b->setTarget(this);
    b->setAction(action);
  }
  // Null until build() has run; the panel is created with this canvas as its parent, so it is not
  // deleted here.
  QVMeetingCallPhoneView* call_ = nullptr;
};

}  // namespace

QWidget* makeTelephonyPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<TelephonyCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "telephony_page.moc"
