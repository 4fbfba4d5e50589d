/*
 * Builds the layout view at full size, renders it once into an image, and shows a reduced copy in
 * a label; the view itself is destroyed on return.
 */
#include "tools/gallery/earlier_layout_page.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "app/meetingwindow/earlier/qv_meeting_window_view.h"

namespace gallery {

QWidget* makeEarlierLayoutPage() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(8);
  auto* caption = new QLabel(QStringLiteral("Earlier tabbed layout, 1280 x 800 shown at 5/8"),
                             page);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption);

  std::unique_ptr<QVMeetingWindowView> view(platform::make<QVMeetingWindowView>(platform::Rect(0, 0, 1280, 800)));
  QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  auto* picture = new QLabel(page);
  // 1280 and 800 times 5/8 give exactly 800 and 500, so ignoring the aspect ratio distorts
  // nothing.
  picture->setPixmap(QPixmap::fromImage(image.scaled(800, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The stretch of 1 gives the picture the spare height and keeps the caption at the top.
  layout->addWidget(picture, 1);
  return page;
}

}  // namespace gallery
