// The composite buttons of the earlier meeting window: their view trees, enabled state over the
// parts, presses reaching the delegate, the container staying where the first layout put it, and
// the image button's mini form with its pictures.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <optional>

#include "app/util/qv_core_event_monitor.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/tests/control_fixtures.h"
#include "app/viewkit/views/meeting_image_button.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/tests/view_fixtures.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

struct Press {
  QVMeetingMutableButton* from;
  QVBaseButton* pressed;
};

class AnsweringDelegate : public QVMeetingMutableButtonDelegate {
 public:
  std::vector<Press> presses;
  bool homeMutableButton(QVMeetingMutableButton* button, QVBaseButton* pressed) override {
    presses.push_back({button, pressed});
    return true;
  }
};

class SilentDelegate : public QVMeetingMutableButtonDelegate {};

// A real press and release in the middle of `b`, through the window's event path.
void click(platform::View* b) {
  QVCoreEventMonitor::sharedInstance();
  const QPoint at(b->width() / 2, b->height() / 2);
  Event::setMouseLocationOverride(b->convertPointToScreen(Point{double(at.x()), b->bounds().size.height - at.y()}));
  QTest::mousePress(b, Qt::LeftButton, {}, at);
  QTest::mouseRelease(b, Qt::LeftButton, {}, at);
  Event::setMouseLocationOverride(std::nullopt);
}

TEST(QVMeetingMutableButton, ViewTreeCentredInTheBoundsWithItsWiring) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(5, 5, 300, 300)));
  ASSERT_NE(home->baseContainer(), nullptr);
  EXPECT_EQ(home->baseContainer()->superview(), home.get());
  EXPECT_EQ(home->baseContainer()->frame(), Rect(60, 43.5, 180, 213));
  struct Row {
    platform::View* view;
    platform::View* parent;
    Rect frame;
  };
  const Row rows[] = {
      {home->topBackground(), home->baseContainer(), Rect(0, 33, 180, 180)},
      {home->topButton(), home->topBackground(), Rect(0, 0, 180, 180)},
      {home->bottomBackground(), home->baseContainer(), Rect(0, 0, 180, 33)},
      {home->bottomButton(), home->bottomBackground(), Rect(0, 0, 180, 33)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.view->superview(), r.parent);
    EXPECT_EQ(r.view->frame(), r.frame);
  }
  for (auto [button, background] : {std::pair{home->topButton(), home->topBackground()},
                                    std::pair{home->bottomButton(), home->bottomBackground()}}) {
    EXPECT_EQ(button->target(), home.get());
    EXPECT_EQ(button->action(), QByteArray("stateButtonDidPress"));
    EXPECT_TRUE(button->isCallNextResponder());
    EXPECT_EQ(button->callNextResponder(), background);
    EXPECT_EQ(background->callNextResponder(), nullptr);
  }
  // Built once: a second install adds nothing.
  const auto before = home->subviews().size();
  home->installAllSubviews();
  EXPECT_EQ(home->subviews().size(), before);
}

TEST(QVMeetingMutableButton, EnabledWhileEitherPartIsAndSettingReachesAllFour) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(0, 0, 180, 213)));
  EXPECT_TRUE(home->isEnabled());
  home->topButton()->setEnabled(false);
  EXPECT_TRUE(home->isEnabled());
  home->bottomButton()->setEnabled(false);
  EXPECT_FALSE(home->isEnabled());
  home->setEnabled(true);
  home->bottomBackground()->setEnabled(false);  // a background alone does not count
  home->topBackground()->setEnabled(false);
  EXPECT_TRUE(home->isEnabled());
  home->setEnabled(false);
  for (QVBaseButton* b : {home->topButton(), home->topBackground(), home->bottomButton(), home->bottomBackground()}) {
    EXPECT_FALSE(b->isEnabled());
  }
  EXPECT_FALSE(home->isEnabled());
}

TEST(QVMeetingMutableButton, PressesReachTheDelegateWithThePressedHalf) {
  auto window = view_test::keyWindow(Rect(0, 0, 300, 300));
  auto* home = platform::make<QVMeetingMutableButton>(Rect(0, 0, 180, 213), window->contentView());
  home->topButton()->setTag(16);
  home->bottomButton()->setTag(17);

  click(home->topButton());  // no delegate: nothing happens
  SilentDelegate silent;
  home->setDelegate(&silent);
  click(home->topButton());  // a delegate without the operation: nothing either

  AnsweringDelegate delegate;
  home->setDelegate(&delegate);
  QVCoreEventMonitor::sharedInstance();
  const QPoint at(90, 90);
  QVBaseButton* top = home->topButton();
  Event::setMouseLocationOverride(top->convertPointToScreen(Point{90, 90}));
  QTest::mousePress(top, Qt::LeftButton, {}, at);
  // The background under the button takes the same press.
  EXPECT_TRUE(top->isMouseDown());
  EXPECT_TRUE(home->topBackground()->isMouseDown());
  QTest::mouseRelease(top, Qt::LeftButton, {}, at);
  Event::setMouseLocationOverride(std::nullopt);
  click(home->bottomButton());

  ASSERT_EQ(delegate.presses.size(), 2u);
  EXPECT_EQ(delegate.presses[0].from, home);
  EXPECT_EQ(delegate.presses[0].pressed, home->topButton());
  EXPECT_EQ(delegate.presses[0].pressed->tag(), 16);
  EXPECT_EQ(delegate.presses[1].pressed, home->bottomButton());
  EXPECT_EQ(delegate.presses[1].pressed->tag(), 17);
}

TEST(QVMeetingMutableButton, AGrownFrameKeepsTheContainerWhereTheFirstLayoutPutIt) {
  std::unique_ptr<QVMeetingMutableButton> home(platform::make<QVMeetingMutableButton>(Rect(0, 0, 200, 233)));
  EXPECT_EQ(home->baseContainer()->frame(), Rect(10, 10, 180, 213));
  home->setFrameSize(Size{400, 433});
  EXPECT_EQ(home->baseContainer()->frame(), Rect(10, 10, 180, 213));
  // An empty first layout leaves the container at the origin.
  std::unique_ptr<QVMeetingMutableButton> empty(platform::make<QVMeetingMutableButton>(Rect(0, 0, 0, 0)));
  EXPECT_EQ(empty->baseContainer()->frame(), Rect(0, 0, 180, 213));
}

struct ImagePress {
  QVMeetingImageButton* from;
  QVBaseButton* pressed;
  qint64 tag;
};

class AnsweringImageDelegate : public QVMeetingImageButtonDelegate {
 public:
  std::vector<ImagePress> presses;
  bool imageButton(QVMeetingImageButton* button, QVBaseButton* pressed) override {
    presses.push_back({button, pressed, button->tagValue()});
    return true;
  }
};

class SilentImageDelegate : public QVMeetingImageButtonDelegate {};

TEST(QVMeetingImageButton, ViewTreeCentredWithAWhiteLabelOnTheRight) {
  std::unique_ptr<QVMeetingImageButton> b(platform::make<QVMeetingImageButton>(Rect(0, 0, 300, 100)));
  EXPECT_EQ(b->baseContainer()->superview(), b.get());
  EXPECT_EQ(b->baseContainer()->frame(), Rect(61, 30, 178, 40));
  QVBaseButton* background = b->textBackground();
  EXPECT_EQ(background->superview(), b->baseContainer());
  EXPECT_EQ(background->frame(), Rect(0, 0, 178, 40));
  EXPECT_TRUE(background->isImageScale());
  EXPECT_EQ(background->target(), b.get());
  EXPECT_EQ(background->action(), QByteArray("stateButtonDidPress"));
  EXPECT_EQ(background->callNextResponder(), nullptr);
  QVBaseLabel* label = b->textButton();
  EXPECT_EQ(label->superview(), background);
  EXPECT_EQ(label->frame(), Rect(70, 0, 108, 40));
  EXPECT_EQ(label->textColor(), platform::Color::whiteColor());
  ASSERT_TRUE(label->font());
  EXPECT_EQ(label->font()->pointSize(), 16);
  EXPECT_EQ(label->numberOfLines(), 1);
  EXPECT_EQ(label->text(), QString(""));
  EXPECT_FALSE(label->isHidden());
  // No name yet: no pictures.
  EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{-1, -1, -1, -1, -1}));

  // Built once, and a grown frame keeps the container where the first layout put it.
  const auto before = b->subviews().size();
  b->installAllSubviews();
  EXPECT_EQ(b->subviews().size(), before);
  b->setFrameSize(Size{500, 300});
  EXPECT_EQ(b->baseContainer()->frame(), Rect(61, 30, 178, 40));
}

TEST(QVMeetingImageButton, MiniFormShrinksHidesTheLabelAndSwapsThePictures) {
  std::unique_ptr<QVMeetingImageButton> b(platform::make<QVMeetingImageButton>(Rect(10, 20, 178, 40)));
  QVBaseButton* background = b->textBackground();
  const QString normal = QStringLiteral("iconHomeNavChat");
  b->setImageName(normal);
  // The checked state shows the pressed cell; the picture alone, no title.
  EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{0, 1, 2, 3, 2}));
  EXPECT_EQ(background->imagePosition(), platform::kImageOnly);
  const QImage normal_cell =
      QVImageDataFactory::sharedInstance().imageSourceWithName(normal, QStringLiteral("png"))->imageDataWithIndex(0)->imageData->representation();
  EXPECT_EQ(background->imageNormal()->imageData->representation(), normal_cell);

  // Mini without a mini picture: the slots empty, the button 36 wide, the label hidden in place.
  b->setIsMiniState(true);
  EXPECT_EQ(b->frame(), Rect(10, 20, 36, 40));
  EXPECT_EQ(b->baseContainer()->frame(), Rect(0, 0, 36, 40));
  EXPECT_EQ(background->frame(), Rect(0, 0, 36, 40));
  EXPECT_TRUE(b->textButton()->isHidden());
  EXPECT_EQ(b->textButton()->frame(), Rect(70, 0, 108, 40));
  EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{-1, -1, -1, -1, -1}));

  // Back to the normal form: the pictures of imageName return.
  b->setIsMiniState(false);
  EXPECT_EQ(b->frame(), Rect(10, 20, 178, 40));
  EXPECT_EQ(background->frame(), Rect(0, 0, 178, 40));
  EXPECT_FALSE(b->textButton()->isHidden());
  EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{0, 1, 2, 3, 2}));

  // A mini picture set while in the normal form shows once the form changes; an unknown name
  // or an empty one clears the slots.
  b->setImageMiniName(QStringLiteral("iconHomeNavMore"));
  EXPECT_EQ(background->imageNormal()->imageData->representation(), normal_cell);
  b->setIsMiniState(true);
  EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{0, 1, 2, 3, 2}));
  EXPECT_NE(background->imageNormal()->imageData->representation(), normal_cell);
  for (const QString& name : {QStringLiteral("noSuchPicture"), QString()}) {
    b->setImageMiniName(name);
    EXPECT_EQ(control_fixtures::cellsOf(background), (std::vector<int>{-1, -1, -1, -1, -1}));
  }
}

TEST(QVMeetingImageButton, PressesReachTheDelegateAndEnabledIsTheBackgrounds) {
  auto window = view_test::keyWindow(Rect(0, 0, 300, 100));
  auto* b = platform::make<QVMeetingImageButton>(Rect(0, 0, 178, 40), window->contentView());
  b->setTagValue(2);
  click(b->textBackground());  // no delegate: nothing happens
  SilentImageDelegate silent;
  b->setDelegate(&silent);
  click(b->textBackground());  // a delegate without the operation: nothing either
  AnsweringImageDelegate delegate;
  b->setDelegate(&delegate);
  click(b->textBackground());
  click(b->textButton());  // the label passes its press on to the background under it
  ASSERT_EQ(delegate.presses.size(), 2u);
  for (const ImagePress& p : delegate.presses) {
    EXPECT_EQ(p.from, b);
    EXPECT_EQ(p.pressed, b->textBackground());
    EXPECT_EQ(p.tag, 2);
  }

  EXPECT_TRUE(b->isEnabled());
  b->setEnabled(false);
  EXPECT_FALSE(b->textBackground()->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  click(b->textBackground());  // a disabled button takes no press
  EXPECT_EQ(delegate.presses.size(), 2u);
  b->textBackground()->setEnabled(true);
  EXPECT_TRUE(b->isEnabled());
}

}  // namespace
