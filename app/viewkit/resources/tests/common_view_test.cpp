// The tool-bar and system button factory: each recipe's properties and picture cells, the home
// button's halves, restyling a strip button in place, and the uncached sources.
#include "app/viewkit/resources/common_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/platform/appkit/button.h"
#include "app/viewkit/resources/tests/control_fixtures.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/state_button.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using control_fixtures::cellsOf;
using platform::Color;
using platform::Rect;

// Takes channels from 0 to 255 and gives an opaque device colour, the form in which the expected
// button colours are compared.
Color rgb(int r, int g, int b) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, 1.0); }
const Color kToolBlue = rgb(34, 144, 255);
const Color kSkyBlue = rgb(78, 166, 248);

TEST(QVCommonView, SystemButtonIsAToggleOfTheGivenWidthThatRefusesFocus) {
  // The factories return raw pointers that the caller owns, hence the unique_ptr around each
  // result in these tests.
  std::unique_ptr<platform::Button> b(QVCommonView::systemButton(QStringLiteral("会议"), 40));
  // The second argument sets the width alone; the height is 32 here and for the untitled button
  // below.
  EXPECT_EQ(b->frame(), Rect(0, 0, 40, 32));
  EXPECT_EQ(b->title(), QStringLiteral("会议"));
  EXPECT_EQ(b->buttonType(), platform::kToggleButton);
  EXPECT_EQ(b->bezelStyle(), platform::kRegularSquareBezelStyle);
  EXPECT_TRUE(b->isBordered());
  EXPECT_EQ(b->imagePosition(), platform::kNoImage);
  EXPECT_FALSE(b->isHidden());
  EXPECT_FALSE(b->acceptsFirstResponder());
  EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  // A null title is accepted and reads back as empty.
  std::unique_ptr<platform::Button> untitled(QVCommonView::systemButton(QString(), 60));
  EXPECT_TRUE(untitled->title().isEmpty());
  EXPECT_EQ(untitled->frame(), Rect(0, 0, 60, 32));
}

TEST(QVCommonView, RightToolsButtonRecipe) {
  std::unique_ptr<QVBaseButton> b(QVCommonView::rightToolsButton(QStringLiteral("iconHomeNavChat"), QStringLiteral("png")));
  EXPECT_EQ(b->frame(), Rect(0, 0, 76, 60));
  // The title is this fixed text whatever picture is asked for, as the unknown picture further
  // down shows too.
  EXPECT_EQ(b->title(), QStringLiteral("toolsItem"));
  EXPECT_EQ(b->fontColor(), Color::blackColor());
  EXPECT_EQ(b->overColor(), kSkyBlue);
  EXPECT_EQ(b->downColor(), kToolBlue);  // the blue above 1.0 is pinned
  EXPECT_EQ(b->checkColor(), kToolBlue);
  EXPECT_EQ(b->disableColor(), Color::disabledControlTextColor());
  // The slots run normal, enter, press, disable, state on. The checked look shares cell 2 with the
  // pressed one, so four cells serve five slots.
  EXPECT_EQ(cellsOf(b.get()), (std::vector<int>{0, 1, 2, 3, 2}));
  EXPECT_EQ(b->imagePosition(), platform::kImageAbove);
  // The button comes unwired: a caller has to set target and action itself.
  EXPECT_FALSE(b->target());
  EXPECT_TRUE(b->action().isEmpty());

  // A name the cache does not know: the slots stay empty, the button comes all the same.
  std::unique_ptr<QVBaseButton> unknown(QVCommonView::rightToolsButton(QStringLiteral("noSuchPicture"), QStringLiteral("png")));
  // cellOf gives -1 for a slot without a picture, as against -2 for a picture that no sheet
  // contains.
  EXPECT_EQ(cellsOf(unknown.get()), (std::vector<int>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(unknown->title(), QStringLiteral("toolsItem"));
}

TEST(QVCommonView, ToolStripButtonIsRestyledInPlace) {
  std::unique_ptr<QVStateButton> b(
      QVCommonView::contactToolsCreate(7, QStringLiteral("iconSetMicClose"), QStringLiteral("png")));
  EXPECT_EQ(b->frame(), Rect(0, 0, 28, 24));
  EXPECT_EQ(b->tag(), 7);
  EXPECT_EQ(b->imagePosition(), platform::kImageOnly);
  // Here the state-on slot repeats the normal cell 0, unlike the right tools button, where it
  // repeats the pressed one.
  EXPECT_EQ(cellsOf(b.get()), (std::vector<int>{0, 1, 2, 3, 0}));
  // Holding this reference keeps the old record alive, so the later inequality cannot fail through
  // a new record landing at the same address.
  const QVImageDataRef before = b->imageNormal();

  // Moved away from the created value on purpose, so that the check after the restyling can tell
  // whether the position was left alone.
  b->setImagePosition(platform::kImageLeft);
  // The same pointer comes back, so no second button is made and ownership stays with b.
  EXPECT_EQ(QVCommonView::contactToolsSelect(b.get(), QStringLiteral("iconSetMicOpen"), QStringLiteral("png")), b.get());
  EXPECT_NE(b->imageNormal(), before);  // all five replaced by the other sheet's cells
  EXPECT_EQ(cellsOf(b.get()), (std::vector<int>{0, 1, 2, 3, 0}));
  // The picture is 24 wide inside a button 28 wide.
  EXPECT_EQ(b->imageNormal()->width, 24);
  EXPECT_EQ(b->tag(), 7);
  EXPECT_EQ(b->imagePosition(), platform::kImageLeft);
  // A null button is answered with null, without a new one being created.
  EXPECT_EQ(QVCommonView::contactToolsSelect(nullptr, QStringLiteral("iconSetMicOpen"), QStringLiteral("png")), nullptr);
}

TEST(QVCommonView, HomeButtonHalvesCarryTheirTagsColoursAndCells) {
  // The last two arguments become the tags of the top and bottom halves, in that order, which lets
  // a receiver tell the halves apart.
  std::unique_ptr<QVMeetingMutableButton> home(
      QVCommonView::leftHomeMutable(QStringLiteral("iconHomeBtnMIC"), QStringLiteral("png"), 16, 17));
  EXPECT_EQ(home->frame(), Rect(0, 0, 180, 213));
  // The container fills the whole button, with the same origin and size.
  EXPECT_EQ(home->baseContainer()->frame(), Rect(0, 0, 180, 213));
  QVBaseButton* top = home->topButton();
  QVBaseButton* bottom = home->bottomButton();
  EXPECT_EQ(top->tag(), 16);
  EXPECT_EQ(bottom->tag(), 17);
  EXPECT_EQ(top->fontSize(), 20);
  EXPECT_EQ(bottom->fontSize(), 12);  // left at the default
  for (QVBaseButton* half : {top, bottom}) {
    EXPECT_EQ(half->fontColor(), kToolBlue);
    EXPECT_EQ(half->overColor(), Color::whiteColor());
    EXPECT_EQ(half->downColor(), Color::whiteColor());
    EXPECT_EQ(half->checkColor(), Color::whiteColor());
    EXPECT_EQ(half->disableColor(), Color::disabledControlTextColor());
    EXPECT_EQ(half->target(), home.get());  // its own halves report to it
  }
  // What one of the four layered buttons must show: the width of its cells, the cell in each slot
  // in the order of cellsOf, and where the picture sits.
  struct Part {
    QVBaseButton* button;
    double cell_width;
    std::vector<int> cells;
    int position;
  };
  // The top picture shares cell 1 between enter, press and state on and has cell 2 for disabled.
  // The bottom one knows two looks, so disabled falls back to cell 0. Both backgrounds use four
  // cells as wide as the button itself, 180.
  const Part parts[] = {
      {top, 90, {0, 1, 1, 2, 1}, platform::kImageAbove},
      {home->topBackground(), 180, {0, 1, 2, 3, 2}, platform::kImageOnly},
      {bottom, 40, {0, 1, 1, 0, 1}, platform::kImageOnly},
      {home->bottomBackground(), 180, {0, 1, 2, 3, 2}, platform::kImageOnly},
  };
  for (const Part& p : parts) {
    EXPECT_EQ(cellsOf(p.button), p.cells) << p.cell_width;
    // Stops the test before a missing picture is dereferenced on the next line.
    ASSERT_TRUE(p.button->imageNormal());
    EXPECT_EQ(p.button->imageNormal()->width, p.cell_width);
    EXPECT_EQ(p.button->imagePosition(), p.position);
  }
}

TEST(QVCommonView, SourceWithNameIsTheWholeUncachedPicture) {
  // The name carries the "@2x" suffix and the source reports itself as retina, while the plain
  // name below does not; neither call passes a file type, and the first source reports "png".
  const QVImageSourceRef retina = QVCommonView::sourceWithName(QStringLiteral("Document-popup-Triangle@2x"));
  ASSERT_TRUE(retina);
  EXPECT_TRUE(retina->isRetina);
  EXPECT_EQ(retina->sourceType, QStringLiteral("png"));
  EXPECT_EQ(retina->itemCount(), 1);
  EXPECT_EQ(retina->imageDataWithIndex(0)->scaleWidth, 14);  // 28 pixels at half size
  const QVImageSourceRef plain = QVCommonView::sourceWithName(QStringLiteral("btnHomeBg"));
  EXPECT_FALSE(plain->isRetina);
  EXPECT_EQ(plain->itemCount(), 1);
  // The first source is still held in plain, so a different pointer proves that the second call
  // built a new one.
  EXPECT_NE(QVCommonView::sourceWithName(QStringLiteral("btnHomeBg")), plain);
}

}  // namespace
