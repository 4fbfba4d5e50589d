/*
 * Checks an input box with a title, a text field and two buttons, first for geometry and then for
 * behaviour. The geometry test reads the frames before the box has a superview and again after
 * layout, mostly relative to one another because the button widths follow their titles. The
 * behaviour test sends clicks and Return keys through a shown window to a delegate, whose answer
 * decides whether the pressed button stays enabled.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/core_input_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;
using views_fixtures::ShownWindow;

TEST(QVCoreInputView, InstallGeometryUntilItHasASuperviewThenTheLayout) {
  peltrix_test::LogLines logs;
  std::unique_ptr<QVCoreInputView> box(platform::make<QVCoreInputView>(Rect(0, 0, 300, 160)));
  EXPECT_EQ(box->titleLabel()->frame(), Rect(20, 20, 260, 32));
  // The title ends at 20 + 32 = 52, so the field starts 10 points below it; the layout checked
  // further down has no such gap.
  EXPECT_EQ(box->textInput()->frame().origin.y, 62);
  EXPECT_EQ(box->enterButton()->frame().origin, (platform::Point{0, 0}));
  EXPECT_EQ(box->enterButton()->frame().size.height, 24);
  EXPECT_EQ(box->textInput()->placeholder(), QStringLiteral("白板"));
  box->setTitle(QStringLiteral("名称"));
  EXPECT_EQ(box->title(), QStringLiteral("名称"));
  // The new title is only stored at this point: the label keeps its initial prompt until the box
  // is laid out in a superview.
  EXPECT_EQ(box->titleLabel()->text(), QStringLiteral("请输入："));

  ShownWindow shown(Rect(100, 100, 400, 300));
  shown.content()->addSubview(box.get());
  box->setFrameSize(platform::Size{300, 160});
  const Rect title = box->titleLabel()->frame();
  EXPECT_EQ(title.origin, (platform::Point{20, 20}));
  EXPECT_EQ(title.size.width, 260);
  EXPECT_EQ(box->titleLabel()->text(), QStringLiteral("名称"));
  const Rect field = box->textInput()->frame();
  EXPECT_EQ(field.origin.y, platform::maxY(title));
  EXPECT_EQ(field.size.height, 32);
  const Rect enter = box->enterButton()->frame();
  const Rect cancel = box->cancelButton()->frame();
  EXPECT_EQ(platform::maxX(enter), 282);
  EXPECT_GE(enter.size.width, 100);
  EXPECT_GE(cancel.size.width, 100);
  EXPECT_EQ(platform::maxX(cancel), enter.origin.x - 10);
  EXPECT_EQ(enter.origin.y, platform::maxY(field) + 12);
  EXPECT_EQ(enter.size.height, 32);

  // A long confirm title widens its button to the text + 8 and pushes the cancel button left.
  box->setEnterTitle(QStringLiteral("a much longer confirm title"));
  const Rect wide = box->enterButton()->frame();
  EXPECT_GT(wide.size.width, 100);
  EXPECT_EQ(platform::maxX(wide), 282);
  EXPECT_EQ(box->cancelButton()->frame().origin.x, cancel.origin.x - (wide.size.width - enter.size.width));
  // Locals are destroyed in reverse order, so the window goes before the box. Detaching the box
  // while both are alive leaves the unique_ptr as its only owner.
  box->removeFromSuperview();
}

// The two answers differ on purpose: true disables the button that was pressed, false leaves it
// enabled, so one run covers both.
struct Answers : QVCoreInputViewDelegate {
  int enters = 0, cancels = 0;
  std::optional<bool> coreInputViewDidEnterButtonPress(QVCoreInputView*, platform::Button*) override {
    ++enters;
    return false;
  }
  std::optional<bool> coreInputViewDidCancelButtonPress(QVCoreInputView*, platform::Button*) override {
    ++cancels;
    return true;
  }
};

TEST(QVCoreInputView, ReturnPressesConfirmAndTheDelegateDisablesOnlyThePressedButton) {
  peltrix_test::LogLines logs;
  ShownWindow shown(Rect(100, 100, 400, 300));
  auto* box = platform::make<QVCoreInputView>(Rect(20, 20, 300, 160), shown.content());
  box->setFrameSize(platform::Size{300, 160});
  auto answers = std::make_shared<Answers>();
  box->setEventDelegate(answers);

  box->cancelButton()->performClick();
  EXPECT_EQ(answers->cancels, 1);
  EXPECT_FALSE(box->cancelButton()->isEnabled());
  EXPECT_TRUE(box->enterButton()->isEnabled());

  // Return while typing in the field presses the confirm button.
  ASSERT_TRUE(shown.window->makeFirstResponder(box->textInput()));
  QLineEdit* editor = box->textInput()->currentEditor()->lineEdit();
  QTest::keyClicks(editor, QStringLiteral("board 1"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(answers->enters, 1);
  // The confirm button has to stay enabled here, or the second Return below would have nothing to
  // press.
  EXPECT_TRUE(box->enterButton()->isEnabled());
  EXPECT_EQ(box->textInput()->text(), QStringLiteral("board 1"));
  // And with the window itself first responder.
  ASSERT_TRUE(shown.window->makeFirstResponder(nullptr));
  QTest::keyClick(shown.window.get(), Qt::Key_Return);
  EXPECT_EQ(answers->enters, 2);
}

}  // namespace
