#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QStackedWidget>

#include <memory>

#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "app/viewkit/windows/event_window.h"
#include "tools/gallery/gallery_window.h"

namespace {

// The screens every render sees, so that the pictures do not depend on the machine.
peltrix_test::FakeScreens fixedScreens() {
  platform::ScreenInfo second = peltrix_test::fakeScreen(1440, 100, 1280, 800, 2);
  second.visibleFrame = platform::Rect(1440, 160, 1280, 740);
  return peltrix_test::FakeScreens({peltrix_test::fakeScreen(0, 0, 1440, 900), second});
}

TEST(GalleryPages, EachPageMatchesItsReference) {
  auto screens = fixedScreens();
  for (const gallery::GalleryPage& page : gallery::galleryPages()) {
    const QImage image = gallery::renderPage(page);
    EXPECT_EQ(image.size(), QSize(gallery::kPageWidth, gallery::kPageHeight)) << page.title.toStdString();
    expectMatchesGolden(image, "gallery/" + page.fileName);
  }
}

TEST(GalleryPages, PlatformPageColoursSitWhereTheCocoaFramesPutThem) {
  auto screens = fixedScreens();
  const QImage image = gallery::renderPage(gallery::galleryPages().front());
  // The "mask 0" child of the grown parent stays at its bottom: Cocoa y 250..280 of the page is
  // Qt rows 280..310; the "mask 8" one keeps the top, Cocoa 420..450 → rows 110..140.
  EXPECT_EQ(image.pixelColor(750, 288), QColor(255, 250, 200));
  EXPECT_EQ(image.pixelColor(750, 118), QColor(210, 240, 255));
  // The origin marks: bottom left of the unflipped outer view, top left of the flipped one in it.
  EXPECT_EQ(image.pixelColor(22, gallery::kPageHeight - 250 - 3), QColor(200, 30, 30));
}

TEST(GalleryPages, TheControlsPageClosesTheMessageItPictured) {
  auto screens = fixedScreens();
  const int before = QVDismissPopoverController::registeredCount();
  for (const gallery::GalleryPage& page : gallery::galleryPages()) {
    if (page.fileName == QStringLiteral("controls")) gallery::renderPage(page);
  }
  EXPECT_EQ(QVDismissPopoverController::registeredCount(), before);
}

TEST(GalleryProgram, PeltrixOpensOnTheNewestPageInAnEventWindowAndTheListKeepsItsOrder) {
  auto screens = fixedScreens();
  const std::vector<gallery::GalleryPage> pages = gallery::galleryPages();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages.back().fileName, QStringLiteral("document_area"));
  std::unique_ptr<QWidget> made(gallery::makeGalleryWindow());
  auto* event_window = qobject_cast<QVEventWindow*>(made.get());
  ASSERT_NE(event_window, nullptr) << "made from the class name";
  EXPECT_FALSE(made->isVisible());
  auto* window = made->findChild<gallery::GalleryWindow*>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), event_window->contentView());
  EXPECT_EQ(event_window->title(), window->windowTitle());
  EXPECT_EQ(window->currentPage(), int(pages.size()) - 1);
  auto* stack = window->findChild<QStackedWidget*>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->currentIndex(), int(pages.size()) - 1);
  window->showPage(0);
  EXPECT_EQ(stack->currentIndex(), 0);
  window->showPage(int(pages.size()));  // out of range: the shown page stays
  EXPECT_EQ(window->currentPage(), 0);
  // peltrix-gallery's own window opens on the first page.
  std::unique_ptr<platform::Window> first(gallery::makeGalleryWindowOnPage(0));
  EXPECT_EQ(first->findChild<gallery::GalleryWindow*>()->currentPage(), 0);
}

TEST(GalleryProgram, RendersEveryPageToAFolder) {
  auto screens = fixedScreens();
  QTemporaryDir folder;
  QString error;
  ASSERT_TRUE(gallery::renderAllPages(folder.path(), &error)) << error.toStdString();
  EXPECT_FALSE(QImage(folder.path() + "/platform.png").isNull());
  EXPECT_FALSE(gallery::renderAllPages("/proc/not-here", &error));
}

}  // namespace
