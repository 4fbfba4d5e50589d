#include "tools/gallery/meeting_window_page.h"

#include <QtGui/QImage>

#include <memory>

#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/state/qv_meeting_center.h"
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
// folded when asked (the fold's final frames are set at once, so no animation has to run).
QImage layoutPicture(double w, double h, bool folded) {
  std::unique_ptr<QVMeetingWindowView2> view(platform::make<QVMeetingWindowView2>(Rect(0, 0, w, h)));
  view->installAllSubviews();
  view->layoutAllSubviews();
  if (folded) view->rightContainerShowToggleCollapse();
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class MeetingWindowCanvas : public Canvas {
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
        {1280, 800, false, Rect(20, 18, 368, 230), "1280 x 800, right column expanded"},
        {1280, 800, true, Rect(410, 18, 368, 230), "1280 x 800, right column folded to its strip"},
        {1600, 900, false, Rect(20, 270, 368, 207), "1600 x 900, expanded"},
        {1600, 900, true, Rect(410, 270, 368, 207), "1600 x 900, folded"},
    };
    for (const Shown& s : shown) {
      caption(s.at.origin.x, s.at.origin.y - 16, QString::fromUtf8(s.caption));
      auto* picture = platform::make<Picture>(s.at, this);
      picture->image = layoutPicture(s.w, s.h, s.folded);
    }
    caption(20, 486, QStringLiteral("Recording strip: none, recording, paused"));
    const int64_t before = QVMeetingCenter::sharedInstance()->recordingStatus();
    const int64_t statuses[] = {0, 1, 2};
    double x = 20;
    for (const int64_t status : statuses) {
      QVMeetingCenter::sharedInstance()->setRecordingStatus(status);
      auto* strip = platform::make<QVMeetingRecorderView>(Rect(x, 504, 180, 42), this);
      strip->updateRecorderButtonShowState();
      strip->setAlphaValue(1.0);
      x += 200;
    }
    QVMeetingCenter::sharedInstance()->setRecordingStatus(before);
  }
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
