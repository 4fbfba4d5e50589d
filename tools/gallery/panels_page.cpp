/*
 * Four live panel views are placed in two columns on one canvas, each under its own caption. The
 * factory sizes a plain page widget, lays a canvas of the same size over it and then calls
 * build(), which has to run once because the constructor adds nothing.
 */
#include "tools/gallery/panels_page.h"

#include "app/panels/about/qv_meeting_about_view.h"
#include "app/panels/address/qv_meeting_address_view.h"
#include "app/panels/message/qv_meeting_message_view.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

// Q_OBJECT on a class declared in a .cpp needs the panels_page.moc include at the end; without it
// the meta-object code does not link.
class PanelsCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    // Each as tall as its content needs, so that four fit on the page.
    caption(5, 2, QStringLiteral("End meeting (leave only chosen)"));
    platform::make<QVMeetingTerminateView>(Rect(5, 18, 390, 295), this);
    caption(5, 318, QStringLiteral("About"));
    platform::make<QVMeetingAboutView>(Rect(5, 334, 390, 225), this);
    caption(405, 2, QStringLiteral("Server address (the stored values)"));
    platform::make<QVMeetingAddressView>(Rect(405, 18, 390, 262), this);
    caption(405, 282, QStringLiteral("Message notices (the stored keys)"));
    platform::make<QVMeetingMessageView>(Rect(405, 298, 390, 262), this);
  }
};

}  // namespace

QWidget* makePanelsPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<PanelsCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "panels_page.moc"
