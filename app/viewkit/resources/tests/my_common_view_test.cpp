// The standard control factory: named images read afresh, hexStringColor, the mark buttons and
// indicators, labels, fields, the pop-up and the scroll table, and the push buttons: each style drawn in each state, the three standard names
// making equal buttons, and restyling between call and cancel.
#include "app/viewkit/resources/my_common_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/tests/control_fixtures.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using control_fixtures::State;
using platform::Color;
using platform::Rect;

// Shows that nothing is cached: two calls for one name open the file twice and give two separate
// records.
TEST(MyCommonViewImages, EveryCallReadsTheWholePictureAgain) {
  const int reads = platform::ResourceBundle::fileOpenCount();
  const QVImageDataRef first = MyCommonView::imageWithName(QStringLiteral("btnHomeBg"));
  const QVImageDataRef second = MyCommonView::imageWithName(QStringLiteral("btnHomeBg"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(platform::ResourceBundle::fileOpenCount(), reads + 2);
  EXPECT_EQ(first->width, 900);  // the whole sheet of five 180-point cells, one cell
  EXPECT_EQ(first->height, 180);
  EXPECT_FALSE(first->isRetina);

  const QVImageSourceRef retina = MyCommonView::sourceWithName(QStringLiteral("Document-popup-Triangle@2x"));
  ASSERT_TRUE(retina);
  // The flag comes from the "@2x" in the name alone; the caller passes nothing for it. The suffix
  // also stays part of the source's name.
  EXPECT_TRUE(retina->isRetina);
  EXPECT_EQ(retina->sourceName, QStringLiteral("Document-popup-Triangle@2x"));
  EXPECT_EQ(retina->sourceType, QStringLiteral("png"));
  // A drawn size, half of the picture's width in pixels.
  EXPECT_EQ(MyCommonView::imageWithName(QStringLiteral("Document-popup-Triangle@2x"))->scaleWidth, 14);
  // "@2x" counts only as written.
  EXPECT_FALSE(MyCommonView::sourceWithName(QStringLiteral("Document-popup-Triangle@2X"))->isRetina);
  // The type the caller passes is kept on the source; png is only the default.
  EXPECT_EQ(MyCommonView::sourceWithName(QStringLiteral("btnHomeBg"), QStringLiteral("jpg"))->sourceType,
            QStringLiteral("jpg"));

  // A null name gives null itself, while a name without a file gives a record with no picture, so
  // callers have two different things to check.
  EXPECT_EQ(MyCommonView::imageWithName(QString()), nullptr);
  EXPECT_EQ(MyCommonView::sourceWithName(QString(), QStringLiteral("png")), nullptr);
  // A missing file: a record without a picture, not nil.
  const QVImageDataRef missing = MyCommonView::imageWithName(QStringLiteral("noSuchPicture"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->imageData);
}

TEST(MyCommonViewColours, HexStringColorReadsThreePiecesAndZeroesWhatItCannotRead) {
  struct Case {
    const char* text;
    int red, green, blue;
  };
  // The text is cut into three pieces of two characters, each read as hex by itself: "33", "64",
  // "BD" give 51, 100, 189. Characters after the sixth are ignored, as in "FF8000zz". An
  // unreadable or absent piece counts as 0 and does not spoil the others, so "12" gives 18, 0, 0.
  // Letter case makes no difference.
  const Case cases[] = {
      {"3364BD", 51, 100, 189}, {"ff8000", 255, 128, 0}, {"FF8000zz", 255, 128, 0},
      {"#3364BD", 0, 54, 75},  // no prefix is skipped: "#3", "36", "4B"
      {"zz8000", 0, 128, 0},    {"1z2y3x", 1, 2, 3},     // a piece stops at its first non-digit
      {" f0a0b", 15, 10, 11},   // white space before a piece's digits is skipped
      {"12", 18, 0, 0},         {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Color color = MyCommonView::hexStringColor(QString::fromUtf8(c.text));
    // The colours here are in calibrated RGB, whereas the label and button recipes below use
    // device RGB.
    EXPECT_EQ(color.colorSpace(), Color::Space::kCalibratedRGB) << c.text;
    // The expected value takes the same path as the real one: divided as float, then widened. 100
    // / 255 worked out in double differs in its last digits and would fail this exact comparison.
    EXPECT_EQ(color.redComponent(), double(float(c.red) / 255.0f)) << c.text;
    EXPECT_EQ(color.greenComponent(), double(float(c.green) / 255.0f)) << c.text;
    EXPECT_EQ(color.blueComponent(), double(float(c.blue) / 255.0f)) << c.text;
    EXPECT_EQ(color.alphaComponent(), 1.0) << c.text;
  }
}

TEST(MyCommonViewRecipes, MarkButtonsIndicatorsAndTheImageButton) {
  struct Mark {
    // Both recipes share one signature, so a function pointer lets a single loop check them with
    // the same rect and tag.
    platform::Button* (*make)(const Rect&, qint64);
    int type;
  };
  for (const Mark& m : {Mark{&MyCommonView::checkButtonWithRect, platform::kSwitchButton},
                        Mark{&MyCommonView::radioButtonWithRect, platform::kRadioButton}}) {
    // A recipe returns a plain pointer without a parent view; the tests take ownership so the
    // control is freed.
    std::unique_ptr<platform::Button> b(m.make(Rect(4, 5, 18, 18), 42));
    EXPECT_EQ(b->frame(), Rect(4, 5, 18, 18));
    // A null and an empty QString compare equal, so either passes.
    EXPECT_EQ(b->title(), QString());
    EXPECT_EQ(b->tag(), 42);
    EXPECT_EQ(b->buttonType(), m.type);
    EXPECT_EQ(b->bezelStyle(), platform::kRoundedBezelStyle);
  }

  MyCommonView factory;
  std::unique_ptr<platform::ProgressIndicator> ns(factory.nsIndicatorView(Rect(0, 0, 32, 32)));
  EXPECT_EQ(ns->frame(), Rect(0, 0, 32, 32));
  EXPECT_TRUE(ns->isIndeterminate());
  EXPECT_TRUE(ns->isBezeled());
  EXPECT_EQ(ns->style(), platform::kProgressIndicatorSpinningStyle);
  EXPECT_EQ(ns->controlTint(), platform::kDefaultControlTint);
  EXPECT_EQ(ns->controlSize(), platform::kRegularControlSize);
  EXPECT_EQ(ns->minValue(), 0);
  EXPECT_EQ(ns->maxValue(), 100);
  EXPECT_EQ(ns->doubleValue(), 50);
  // The recipe only sets the indicator up; it stands still until the caller starts it.
  EXPECT_FALSE(ns->isAnimating());
  std::unique_ptr<platform::ProgressIndicator> spin(factory.zorEzizidaraVozu(Rect(1, 2, 16, 16)));
  EXPECT_EQ(spin->frame(), Rect(1, 2, 16, 16));
  EXPECT_EQ(spin->style(), platform::kProgressIndicatorSpinningStyle);
  EXPECT_EQ(spin->color(), Color::grayColor());
  EXPECT_FALSE(spin->drawsBackground());
  EXPECT_EQ(spin->backgroundColor(), Color::controlColor());
  // It stays visible while stopped, so a caller who wants it gone must hide it.
  EXPECT_TRUE(spin->isDisplayedWhenStopped());
  EXPECT_FALSE(spin->isAnimating());

  std::unique_ptr<QVStateButton> image(MyCommonView::imageButtonWithRect(Rect(3, 4, 60, 40), QStringLiteral("北京")));
  EXPECT_EQ(image->frame(), Rect(3, 4, 60, 40));
  EXPECT_EQ(image->title(), QStringLiteral("北京"));
  // The title is stored on the button, but with this position only the picture is drawn.
  EXPECT_EQ(image->imagePosition(), platform::kImageOnly);
}

// Makes an expected colour in device RGB from parts of 0 to 255. The division is done in double,
// because the comparisons below are exact.
Color deviceRgb(int r, int g, int b) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, 1.0); }

TEST(MyCommonViewRecipes, LabelsTakeTheirFontAndColourAndShowOneLine) {
  struct Case {
    QVBaseLabel* (*make)(const Rect&, const QString&);
    double size;
    bool bold;
    Color colour;
  };
  // Only the face names of these two are used, so one size serves all three recipes.
  const QVBaseFontRef regular = QVBaseFont::systemFontOfSize(14);
  const QVBaseFontRef bold = QVBaseFont::boldSystemFontOfSize(14);
  // If both weights resolved to the same face, the bold check below would prove nothing, so the
  // test stops here.
  ASSERT_NE(regular->fontName(), bold->fontName());
  for (const Case& c : {Case{&MyCommonView::titleLabelWithRect, 16, false, deviceRgb(51, 51, 51)},
                        Case{&MyCommonView::subTitleLabelWithRect, 14, true, deviceRgb(153, 153, 153)},
                        Case{&MyCommonView::stringLabelWithRect, 13, false, deviceRgb(51, 51, 51)}}) {
    // The three sizes differ, so the size alone tells which recipe failed.
    SCOPED_TRACE(c.size);
    std::unique_ptr<QVBaseLabel> l(c.make(Rect(5, 6, 200, 20), QStringLiteral("会议 Room")));
    EXPECT_EQ(l->frame(), Rect(5, 6, 200, 20));
    EXPECT_EQ(l->text(), QStringLiteral("会议 Room"));
    EXPECT_EQ(l->numberOfLines(), 1);
    EXPECT_EQ(l->textAlignment(), 0);
    EXPECT_EQ(l->textColor(), c.colour);
    ASSERT_TRUE(l->font());
    EXPECT_EQ(l->font()->pointSize(), c.size);
    // The weight is checked through the face name; only the subtitle label uses the bold face.
    EXPECT_EQ(l->font()->fontName(), (c.bold ? bold : regular)->fontName());
  }
}

TEST(MyCommonViewRecipes, EditableFieldAndSelectableText) {
  std::unique_ptr<QVBaseTextField> f(MyCommonView::textFieldWithRect(Rect(10, 10, 180, 24), QString()));
  EXPECT_EQ(f->frame(), Rect(10, 10, 180, 24));
  // The corner radius is half the height, which gives fully round ends: 24 / 2 = 12 here, and 15
  // for the 30-point field further down.
  EXPECT_EQ(f->xRadius(), 12);
  EXPECT_EQ(f->yRadius(), 12);
  EXPECT_FALSE(f->isBordered());
  EXPECT_FALSE(f->isBezeled());
  EXPECT_EQ(f->bezelStyle(), 1);
  EXPECT_TRUE(f->isDrawFill());
  EXPECT_TRUE(f->isDrawStroke());
  EXPECT_TRUE(f->drawFocusRingMask());
  EXPECT_FALSE(f->canSetFirstResponder());
  EXPECT_EQ(f->rectStroke(), Color::colorWithCalibratedWhite(0.444, 1.0));
  EXPECT_TRUE(f->isEditable());
  EXPECT_TRUE(f->isSelectable());
  EXPECT_EQ(f->textColor(), deviceRgb(51, 51, 51));
  EXPECT_EQ(f->textAlignment(), 0);
  ASSERT_TRUE(f->font());
  EXPECT_EQ(f->font()->pointSize(), 13);
  // A null placeholder: both texts empty, not null.
  EXPECT_EQ(f->text(), QString(""));
  EXPECT_FALSE(f->text().isNull());
  EXPECT_EQ(f->placeholder(), QString(""));
  EXPECT_FALSE(f->placeholder().isNull());
  // The empty side views keep the text 10 points off either end.
  ASSERT_NE(f->leftView(), nullptr);
  ASSERT_NE(f->rightView(), nullptr);
  // Each end must have a view object of its own.
  EXPECT_NE(f->leftView(), f->rightView());
  EXPECT_EQ(f->leftView()->frame().size, platform::Size(10, 1));
  EXPECT_EQ(f->rightView()->frame().size, platform::Size(10, 1));
  // The field is 180 wide, so with 10 points kept free at both ends the text must lie between 10
  // and 170.
  const Rect text = f->baseCell()->textDrawingRectForBounds(f->bounds());
  EXPECT_GE(text.origin.x, 10);
  EXPECT_LE(text.origin.x + text.size.width, 170);

  std::unique_ptr<QVBaseTextField> p(MyCommonView::textFieldWithRect(Rect(0, 0, 100, 30), QStringLiteral("Name")));
  EXPECT_EQ(p->placeholder(), QStringLiteral("Name"));
  EXPECT_EQ(p->xRadius(), 15);

  std::unique_ptr<QVBaseTextField> s(MyCommonView::selectLabelWithRect(Rect(1, 2, 150, 18), QString("")));
  EXPECT_EQ(s->frame(), Rect(1, 2, 150, 18));
  EXPECT_FALSE(s->isBordered());
  EXPECT_FALSE(s->isBezeled());
  EXPECT_FALSE(s->isDrawFill());
  EXPECT_FALSE(s->isDrawStroke());
  EXPECT_FALSE(s->drawFocusRingMask());
  EXPECT_EQ(s->rectStroke(), Color::colorWithCalibratedWhite(0.666, 1.0));
  // The text can be selected and copied but not changed, which sets this recipe apart from the
  // editable field above.
  EXPECT_FALSE(s->isEditable());
  EXPECT_TRUE(s->isSelectable());
  EXPECT_EQ(s->textColor(), deviceRgb(51, 51, 51));
  ASSERT_TRUE(s->font());
  EXPECT_EQ(s->font()->pointSize(), 13);
  // The class defaults stay: its own side views, radii and first-responder rule.
  const std::unique_ptr<QVBaseTextField> plain(platform::make<QVBaseTextField>(Rect(1, 2, 150, 18)));
  ASSERT_NE(s->leftView(), nullptr);
  ASSERT_NE(s->rightView(), nullptr);
  // Compared with a field made directly from the class, not with fixed numbers, so a change of the
  // class defaults does not break this test; only a recipe that overrides them does.
  EXPECT_EQ(s->leftView()->frame(), plain->leftView()->frame());
  EXPECT_EQ(s->rightView()->frame(), plain->rightView()->frame());
  EXPECT_EQ(s->xRadius(), plain->xRadius());
  EXPECT_EQ(s->canSetFirstResponder(), plain->canSetFirstResponder());
}

TEST(MyCommonViewRecipes, PopUpOpensBelowWithoutBorderOrArrow) {
  std::unique_ptr<QVPopUpButton> p(MyCommonView::popupButtonWithRect(Rect(3, 4, 120, 24)));
  EXPECT_EQ(p->frame(), Rect(3, 4, 120, 24));
  EXPECT_FALSE(p->cell()->isBordered());
  EXPECT_EQ(p->preferredEdge(), 1);
  EXPECT_FALSE(p->pullsDown());
  EXPECT_EQ(p->cell()->arrowPosition(), 0);
  EXPECT_EQ(p->cell()->bezelStyle(), platform::kRegularSquareBezelStyle);
  EXPECT_EQ(p->cell()->alignment(), 0);
  // The recipe adds no items; filling the list is left to the caller.
  EXPECT_EQ(p->numberOfItems(), 0);
  // The cast gives null for any other cell class, so this pins the button to its own cell type.
  EXPECT_NE(dynamic_cast<QVPopUpButtonCell*>(p->cell()), nullptr);
}

TEST(MyCommonViewRecipes, ScrollTableHoldsOneHeaderlessColumnOfTheRectsSize) {
  std::unique_ptr<platform::ScrollView> scroll(
      MyCommonView::scrollTableViewWithRect(Rect(20, 30, 300, 200), QStringLiteral("Servers")));
  EXPECT_EQ(scroll->frame(), Rect(20, 30, 300, 200));
  EXPECT_EQ(scroll->borderType(), platform::kNoBorder);
  EXPECT_TRUE(scroll->autohidesScrollers());
  EXPECT_TRUE(scroll->hasVerticalScroller());
  EXPECT_FALSE(scroll->hasHorizontalScroller());
  EXPECT_FALSE(scroll->drawsBackground());
  EXPECT_EQ(scroll->backgroundColor(), Color::lightGrayColor());

  // The recipe returns the scroll view, and the table is reached only as its document view. The
  // cast also checks the table's class.
  auto* table = dynamic_cast<QVTableView*>(scroll->documentView());
  ASSERT_NE(table, nullptr);
  // The rect's origin goes to the scroll view; the table starts at zero inside it. Passing the
  // origin on would shift the rows by (20, 30).
  EXPECT_EQ(table->frame().origin, platform::Point(0, 0));
  EXPECT_EQ(table->backgroundColor(), Color::clearColor());
  EXPECT_EQ(table->gridStyleMask(), 0u);
  EXPECT_EQ(table->gridColor(), deviceRgb(196, 194, 200));
  EXPECT_EQ(table->rowSizeStyle(), 0);
  EXPECT_EQ(table->headerView(), nullptr);
  ASSERT_EQ(table->tableColumns().size(), 1u);
  platform::TableColumn* column = table->tableColumns().front();
  EXPECT_EQ(column->identifier(), QStringLiteral("MainCell"));
  // Code that fills the table can find the column by this identifier, so it must not change
  // without that code.
  EXPECT_EQ(table->tableColumnWithIdentifier(QStringLiteral("MainCell")), column);
  // The single column takes the rect's full width.
  EXPECT_EQ(column->width(), 300);
  // The title is kept on the column even though the table has no header view to show it.
  EXPECT_EQ(column->headerText(), QStringLiteral("Servers"));
  EXPECT_EQ(column->headerAlignment(), 2);
  EXPECT_EQ(column->resizingMask(), platform::kTableColumnAutoresizingMask | platform::kTableColumnUserResizingMask);
}

// Every property a push-button recipe sets, for comparing buttons.
struct PushLook {
  Rect frame;
  QString title;
  double x_radius, y_radius;
  bool fill, stroke, step_space;
  QString font_name;
  double font_size, stroke_width;
  std::vector<Color> colours;
  // Compares member by member, with doubles compared exactly. A field added to the struct joins
  // the comparison by itself, but it has to be filled in pushLookOf as well.
  bool operator==(const PushLook&) const = default;
};

// The values are matched to the members by position, so their order must follow the struct. The
// colours are five groups of title, fill and outline: normal, over, down, checked and disabled.
// Everything is copied, so the result stays valid after the button is gone.
PushLook pushLookOf(const MyStateButton* b) {
  return {b->frame(), b->title(), b->xRadius(), b->yRadius(), b->isDrawFill(), b->isDrawStroke(),
          b->isDrawStepSpace(), b->textFont().fontName(), b->textFont().pointSize(), b->rectStrokeWidth(),
          {b->fontColor(), b->rectFill(), b->rectStroke(), b->overColor(), b->overFill(), b->overStroke(),
           b->downColor(), b->downFill(), b->downStroke(), b->checkColor(), b->checkFill(), b->checkStroke(),
           b->disableColor(), b->disableFill(), b->disableStroke()}};
}

using Maker = MyStateButton* (*)(const Rect&, const QString&);

// The default rect is 30 high, as is the frame draw() sets later, so the radius of 15 fits both.
std::unique_ptr<MyStateButton> made(Maker make, const Rect& r = Rect(10, 20, 120, 30)) {
  return std::unique_ptr<MyStateButton>(make(r, QStringLiteral("Go")));
}

TEST(MyCommonViewPushButtons, CommonRecipeAndTheStandardStyleUnderThreeNames) {
  const std::unique_ptr<MyStateButton> normal = made(&MyCommonView::normalButtonWithRect);
  const PushLook look = pushLookOf(normal.get());
  EXPECT_EQ(look.frame, Rect(10, 20, 120, 30));
  EXPECT_EQ(look.title, QStringLiteral("Go"));
  // Half of the 30-point height.
  EXPECT_EQ(look.x_radius, 15);
  EXPECT_EQ(look.y_radius, 15);
  EXPECT_TRUE(look.fill);
  EXPECT_TRUE(look.stroke);
  EXPECT_FALSE(look.step_space);
  EXPECT_EQ(look.font_size, 13);
  EXPECT_EQ(look.font_name, platform::Font::systemFontOfSize(13).fontName());
  EXPECT_EQ(look.stroke_width, 1.0);
  // The temporary button lives until the end of the full expression, long enough for its look to
  // be copied.
  EXPECT_TRUE(pushLookOf(made(&MyCommonView::defualtButtonWithRect).get()) == look);
  EXPECT_TRUE(pushLookOf(made(&MyCommonView::callPhoneButtonWithRect).get()) == look);
  // Shows that the comparison can tell two styles apart; without it the two equalities above could
  // hold for any button.
  EXPECT_FALSE(pushLookOf(made(&MyCommonView::hoverButtonWithRect).get()) == look);
  // The radius follows the rect passed in: 24 / 2 = 12.
  EXPECT_EQ(made(&MyCommonView::hoverButtonWithRect, Rect(0, 0, 80, 24))->xRadius(), 12);
}

// Drawn alone, away from the title: the fill inside the left end, the outline on the top edge,
// and whether the title's colour (with its alpha) shows among the middle pixels.
struct Drawn {
  QColor fill, outline;
  bool title_shown;
};

// Allows each channel, alpha included, to be off by up to 6, because smoothed text seldom hits its
// exact colour.
bool near(QColor a, QColor b) {
  return std::abs(a.alpha() - b.alpha()) <= 6 && std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
         std::abs(a.blue() - b.blue()) <= 6;
}

Drawn draw(MyStateButton* b, State s, const Color& title) {
  // Gives the button a parent view while it is put into its state and rendered.
  std::unique_ptr<platform::View> holder(platform::make<platform::View>(Rect(0, 0, 200, 100)));
  holder->addSubview(b);
  // The sample points below are fixed numbers that fit only a button of 120 x 30 at the origin.
  b->setFrame(Rect(0, 0, 120, 30));
  control_fixtures::putInState(b, s);
  const QImage image = control_fixtures::render(b);
  // The caller still owns the button, so it has to leave the holder before the holder is destroyed
  // at the end of this function.
  b->removeFromSuperview();
  // x 20 lies past the 15-point curve of the left end and short of the title, which is searched
  // for from x 40 on. (60, 0) is the middle of the straight top edge, where only the outline is
  // drawn.
  Drawn d{image.pixelColor(20, 15), image.pixelColor(60, 0), false};
  // Searches the middle 40 columns, leaving 5 rows out at top and bottom so that the outline is
  // not taken for the title. One matching pixel is enough and ends the search after its row.
  for (int y = 5; y < 25 && !d.title_shown; ++y) {
    for (int x = 40; x < 80; ++x) {
      if (near(image.pixelColor(x, y), title.toQColor())) d.title_shown = true;
    }
  }
  return d;
}

TEST(MyCommonViewPushButtons, EachStyleDrawsItsFillOutlineAndTitleInEachState) {
  // Fully transparent: a state with this value paints nothing at the sampled point.
  const QColor none(0, 0, 0, 0);
  const QColor accent(3, 100, 189), light(238, 238, 238), hover_blue(19, 116, 208), pressed_blue(17, 87, 152);
  const QColor red(195, 42, 50), hover_red(208, 64, 63), pressed_red(147, 48, 52), selected_red(166, 67, 67);
  // Taken from the platform colour and not written as numbers, so its alpha is part of the title
  // comparison too.
  const QColor grey(189, 189, 189), disabled = Color::disabledControlTextColor().toQColor();
  struct Case {
    Maker make;
    const char* style;
    State state;
    QColor title, fill, outline;
  };
  // Where a state has a fill, the outline has the same colour. At rest no style is filled, and the
  // hover style has no outline either; it gains one only under the pointer. A disabled button
  // keeps a grey outline in the standard and cancel styles and has none in the hover style.
  const Case cases[] = {
      {&MyCommonView::hoverButtonWithRect, "hover", State::kNormal, accent, none, none},
      {&MyCommonView::hoverButtonWithRect, "hover", State::kOver, accent, none, accent},
      {&MyCommonView::hoverButtonWithRect, "hover", State::kDown, light, pressed_blue, pressed_blue},
      {&MyCommonView::hoverButtonWithRect, "hover", State::kCheck, light, accent, accent},
      {&MyCommonView::hoverButtonWithRect, "hover", State::kDisabled, disabled, none, none},
      {&MyCommonView::normalButtonWithRect, "standard", State::kNormal, accent, none, accent},
      {&MyCommonView::normalButtonWithRect, "standard", State::kOver, light, hover_blue, hover_blue},
      {&MyCommonView::normalButtonWithRect, "standard", State::kDown, light, pressed_blue, pressed_blue},
      {&MyCommonView::normalButtonWithRect, "standard", State::kCheck, light, accent, accent},
      {&MyCommonView::normalButtonWithRect, "standard", State::kDisabled, disabled, none, grey},
      {&MyCommonView::cancelPhoneButtonWithRect, "cancel", State::kNormal, red, none, red},
      {&MyCommonView::cancelPhoneButtonWithRect, "cancel", State::kOver, light, hover_red, hover_red},
      {&MyCommonView::cancelPhoneButtonWithRect, "cancel", State::kDown, light, pressed_red, pressed_red},
      {&MyCommonView::cancelPhoneButtonWithRect, "cancel", State::kCheck, light, selected_red, selected_red},
      {&MyCommonView::cancelPhoneButtonWithRect, "cancel", State::kDisabled, disabled, none, grey},
  };
  for (const Case& c : cases) {
    // All three styles go through the same checks, so the trace names the style and state of a
    // failing row.
    SCOPED_TRACE(std::string(c.style) + " state " + std::to_string(int(c.state)));
    const std::unique_ptr<MyStateButton> b = made(c.make);
    const Drawn d = draw(b.get(), c.state, Color::fromQColor(c.title));
    // Fill and outline are sampled where the colour is flat, so they must match exactly; only the
    // title gets a tolerance.
    EXPECT_EQ(d.fill, c.fill);
    EXPECT_EQ(d.outline, c.outline);
    EXPECT_TRUE(d.title_shown);
  }
}

TEST(MyCommonViewPushButtons, RestylingSwitchesCallAndCancelAndKeepsTheRest) {
  // Declared before the button and so destroyed after it, which keeps the button's target valid
  // for its whole life.
  QObject target;
  const std::unique_ptr<MyStateButton> b = made(&MyCommonView::callPhoneButtonWithRect, Rect(5, 6, 100, 28));
  const PushLook call = pushLookOf(b.get());
  // Target, action, tag and state are set before any restyling, so the checks at the end show that
  // both style changes leave them alone.
  b->setTarget(&target);
  b->setAction("call");
  b->setTag(9);
  b->setState(1);
  // Far from the 14 that half of the 28-point height would give, so a restyling that set the
  // radius again would be noticed.
  b->setXRadius(3);  // the radii are the caller's once made

  MyCommonView::configCancelPhoneButtonStyle(b.get());
  PushLook cancel = pushLookOf(b.get());
  // The same number goes into both looks to take the changed x radius out of the comparison; any
  // equal value would do. The y radius is still compared.
  cancel.x_radius = 15;  // compare the rest with a freshly made cancel button
  PushLook fresh = pushLookOf(made(&MyCommonView::cancelPhoneButtonWithRect, Rect(5, 6, 100, 28)).get());
  fresh.x_radius = 15;
  EXPECT_TRUE(cancel == fresh);
  // Fixed colours as well, because the comparison above would also pass if the recipe and the
  // restyling drifted together.
  EXPECT_EQ(b->fontColor(), Color::colorWithDeviceRed(195 / 255.0, 42 / 255.0, 50 / 255.0, 1));
  EXPECT_EQ(b->overFill(), Color::colorWithDeviceRed(208 / 255.0, 64 / 255.0, 63 / 255.0, 1));

  MyCommonView::configCallPhoneButtonStyle(b.get());
  PushLook back = pushLookOf(b.get());
  // The caller's radius must have survived both restylings. It is checked before the next line
  // overwrites it for the comparison of everything else.
  EXPECT_EQ(back.x_radius, 3);
  back.x_radius = call.x_radius;
  EXPECT_TRUE(back == call);
  EXPECT_EQ(b->target(), &target);
  EXPECT_EQ(b->action(), QByteArray("call"));
  EXPECT_EQ(b->tag(), 9);
  EXPECT_EQ(b->state(), 1);

  // A restyled step-space button paints plainly again.
  b->setIsDrawStepSpace(true);
  MyCommonView::configCancelPhoneButtonStyle(b.get());
  EXPECT_FALSE(b->isDrawStepSpace());
  // A null button must be accepted; the test passes by getting through the call.
  MyCommonView::configCallPhoneButtonStyle(nullptr);
}

}  // namespace
