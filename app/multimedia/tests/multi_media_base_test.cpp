// The pages' base: an even grey surface over the whole page, kept under the content a page adds,
// following the page's size but not an empty one, and made once however often it installs.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "app/multimedia/qv_multi_media_base.h"

namespace {

using platform::Rect;

// A page that adds content of its own after the base's install step.
class PageWithContent : public QVMultiMediaBase {
 public:
  void installAllSubviews() override {
    if (isInit()) return;
    QVMultiMediaBase::installAllSubviews();
    content = platform::make<QVBaseView>(Rect(10, 10, 20, 20), this);
  }
  QVBaseView* content = nullptr;
};

QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(MultiMediaBase, AGreyBackgroundCoversThePageUnderItsContent) {
  auto* page = platform::make<PageWithContent>(Rect(0, 0, 120, 80));
  ASSERT_NE(page->backgroundView(), nullptr);
  EXPECT_EQ(page->backgroundView()->frame(), Rect(0, 0, 120, 80));
  const QList<QObject*> children = page->children();
  EXPECT_LT(children.indexOf(page->backgroundView()), children.indexOf(page->content));  // behind the content
  const QImage image = render(page);
  for (const QPoint at : {QPoint(0, 0), QPoint(119, 79), QPoint(60, 5)}) {
    EXPECT_EQ(image.pixelColor(at), QColor(220, 220, 220)) << at.x() << "," << at.y();
  }
  delete page;
}

TEST(MultiMediaBase, TheBackgroundFollowsTheBoundsButNotEmptyOnesAndIsMadeOnce) {
  auto* page = platform::make<QVMultiMediaBase>(Rect(0, 0, 120, 80));
  QVBaseView* background = page->backgroundView();
  page->setFrame(Rect(5, 5, 300, 200));
  EXPECT_EQ(background->frame(), Rect(0, 0, 300, 200));
  for (const Rect empty : {Rect(0, 0, 0, 200), Rect(0, 0, 300, 0)}) {
    page->setFrame(empty);
    EXPECT_EQ(background->frame(), Rect(0, 0, 300, 200));
  }
  page->installAllSubviews();
  EXPECT_EQ(page->backgroundView(), background);
  EXPECT_EQ(page->findChildren<QVBaseView*>().size(), 1);
  delete page;
}

}  // namespace
