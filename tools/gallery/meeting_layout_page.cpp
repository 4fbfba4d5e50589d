#include "tools/gallery/meeting_layout_page.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <memory>

#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/animation_context.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

// A picture scaled into its frame.
class Picture : public platform::View {
  Q_OBJECT
 public:
  void drawRect(const platform::Rect&) override { platform::GraphicsContext::current()->drawImage(image, bounds()); }
  QImage image;
};

// The layout of a window of the size, built and laid out, drawn at full size; the column
// folded by its strip when asked, pictured once the fold's 0.3 s have run and it has restyled
// (no animation is left behind for the pages that follow).
QImage layoutPicture(double w, double h, bool folded) {
  std::unique_ptr<QVMeetingWindowView2> view(platform::make<QVMeetingWindowView2>(Rect(0, 0, w, h)));
  view->installAllSubviews();
  view->layoutAllSubviews();
  if (folded) view->rightContainerShowToggleCollapse();
  // The fold, and the rate view's first fade-out, run out before the picture.
  for (int turn = 0; turn < 300 && platform::AnimationContext::pendingGroupCount() > 0; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class MeetingLayoutCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    struct Shown {
      double w, h;
      bool folded;
      Rect at;
      const char* caption;
    };
    const Shown shown[] = {
        {1280, 800, false, Rect(20, 24, 368, 230), "1280 x 800, right column expanded"},
        {1280, 800, true, Rect(410, 24, 368, 230), "1280 x 800, right column folded to its strip"},
        {1600, 900, false, Rect(20, 290, 368, 207), "1600 x 900, expanded"},
        {1600, 900, true, Rect(410, 290, 368, 207), "1600 x 900, folded"},
    };
    for (const Shown& s : shown) {
      caption(s.at.origin.x, s.at.origin.y - 16, QString::fromUtf8(s.caption));
      auto* picture = platform::make<Picture>(s.at, this);
      picture->image = layoutPicture(s.w, s.h, s.folded);
    }
  }
};

}  // namespace

QWidget* makeMeetingLayoutPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<MeetingLayoutCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "meeting_layout_page.moc"
