/*
 * Finds the Resources page by file name in the gallery's list, renders it and compares the picture
 * with its stored reference.
 */
#include "tools/gallery/resources_page.h"

#include <gtest/gtest.h>

#include "tests/support/qt/golden.h"
#include "tools/gallery/gallery_window.h"

namespace {

TEST(GalleryResources, PageMatchesItsReference) {
  const std::vector<gallery::GalleryPage> pages = gallery::galleryPages();
  auto found = std::find_if(pages.begin(), pages.end(),
                            [](const gallery::GalleryPage& page) { return page.fileName == "resources"; });
  // Has to be an ASSERT: the test must stop here, since the lines below dereference the iterator.
  ASSERT_NE(found, pages.end());
  EXPECT_EQ(found->title, QStringLiteral("Resources"));
  const QImage shot = gallery::renderPage(*found);
  EXPECT_EQ(shot.size(), QSize(gallery::kPageWidth, gallery::kPageHeight));
  expectMatchesGolden(shot, "resources");
}

}  // namespace
