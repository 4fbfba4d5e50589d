/*
 * Two sharing views are shown side by side: a reduced picture of the chooser and a live preview
 * fed with a drawn desktop. The chooser is first rendered offscreen to an image, because the page
 * shows it smaller than it lays itself out. The preview is a real view inside a dark backdrop and
 * gets its picture through its image view. The factory sizes the page and canvas, then calls
 * build() to fill them.
 */
#include "tools/gallery/sharing_page.h"

#include <QtGui/QPainter>

#include <memory>

#include "app/platform/appkit/image_view.h"
#include "app/sharing/qv_meeting_as_stream_view.h"
#include "app/sharing/qv_meeting_share_data_view.h"
#include "app/viewkit/resources/image_source.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

// Turns the 720 x 605 chooser into 432 x 363, which ends at x 437 and leaves room for the preview
// column at 460.
constexpr double kChooserScale = 0.6;

// The chooser as its window shows it, drawn offscreen at its own size.
QImage chooserPicture() {
  std::unique_ptr<QVMeetingShareDataView> chooser(platform::make<QVMeetingShareDataView>(Rect(0, 0, 720, 605)));
  // Has to be set before show(), or a real window would appear on the screen. The grabbed image
  // does not depend on the view, which is deleted on return.
  chooser->setAttribute(Qt::WA_DontShowOnScreen);
  chooser->show();
  return chooser->grab().toImage();
}

// What a presenter sends: a desktop with a window and a red mark at its top left.
QImage sentPicture() {
  QImage pixels(1440, 900, QImage::Format_RGB32);
  pixels.fill(QColor(40, 90, 140));
  QPainter painter(&pixels);
  painter.fillRect(QRect(300, 200, 800, 500), QColor(235, 235, 235));
  painter.fillRect(QRect(300, 200, 800, 40), QColor(90, 90, 90));
  // The mark sits in one corner only, so a flipped or cropped picture is easy to spot.
  painter.fillRect(QRect(0, 0, 160, 100), Qt::red);
  return pixels;
}

class SharingCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    caption(5, 2, QStringLiteral("Share chooser, at 0.6 of its size"));
    const QImage chooser = chooserPicture();
    auto* picture = platform::make<platform::ImageView>(
        Rect(5, 18, chooser.width() * kChooserScale, chooser.height() * kChooserScale), this);
    // The image keeps its full size and the view shrinks it to its frame. Both sides of the frame
    // use the same factor, so the proportions hold.
    picture->setImageScaling(platform::kImageScaleAxesIndependently);
    picture->setImage(platform::Image::imageWithCGImage(chooser, QSizeF(chooser.size())));

    caption(460, 2, QStringLiteral("Preview while sharing (the pointer away)"));
    auto* backdrop = platform::make<platform::View>(Rect(460, 18, 211, 176), this);
    backdrop->setWantsLayer(true);
    backdrop->layer()->setBackgroundColor(QColor(0, 0, 0, 150));
    // The position is relative to the backdrop, which the preview covers exactly.
    auto* preview = platform::make<QVMeetingASStreamView>(Rect(0, 0, 211, 176), backdrop);
    const QImage sent = sentPicture();
    preview->imageView()->setImageNormal(
        QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(sent, QSizeF(sent.size())), false));
  }
};

}  // namespace

QWidget* makeSharingPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<SharingCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "sharing_page.moc"
