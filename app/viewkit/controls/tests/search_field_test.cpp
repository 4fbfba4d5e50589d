/*
 * Types and clicks into a search field in a shown window and checks its cancel button, rounded
 * corners, event order and behaviour in an inactive window. Key presses go to the line edit of the
 * field's current editor, which exists once a click has started editing, so the tests click and
 * check for it before typing. Notifications and text delegate calls are written to one log, so
 * their relative order can be compared.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/controls/tests/controls_fixtures.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Rect;
using views_fixtures::ShownWindow;

// Gives null while the field has no editor, so callers assert on it before sending keys.
QLineEdit* editorOf(QVBaseTextField* field) {
  return field->currentEditor() != nullptr ? field->currentEditor()->lineEdit() : nullptr;
}

TEST(QVSearchField, CancelButtonFollowsTheTextWhateverShowsCancelButtonSays) {
  ShownWindow shown;
  auto* field = platform::make<QVSearchField>(Rect(20, 120, 200, 22), shown.content());
  QVBaseButton* cancel = field->cancelButtonCell();
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(field->searchButtonCell(), nullptr);
  EXPECT_TRUE(cancel->isHidden());
  EXPECT_FALSE(field->searchButtonCell()->isHidden());
  // Switched off before the text is set, to show that the text alone brings the button up.
  field->setShowsCancelButton(false);
  QStringList log;
  auto notifications =
      controls_fixtures::NotificationLog(&log, field, {{kQVTextFieldTextDidChangeNotification, "change"}});
  field->setText(QStringLiteral("abc"));
  EXPECT_FALSE(cancel->isHidden());
  // Typing that empties the field hides it again.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 11));
  ASSERT_NE(editorOf(field), nullptr);
  // End puts the caret behind "abc" wherever the click left it, so three Backspaces empty the
  // field.
  QTest::keyClick(editorOf(field), Qt::Key_End);
  for (int i = 0; i < 3; ++i) QTest::keyClick(editorOf(field), Qt::Key_Backspace);
  EXPECT_TRUE(cancel->isHidden());
  QTest::keyClicks(editorOf(field), QStringLiteral("x"));
  EXPECT_FALSE(cancel->isHidden());
  // The cancel press empties the field through one change.
  log.clear();
  cancel->performClick();
  EXPECT_EQ(field->stringValue(), QStringLiteral(""));
  EXPECT_TRUE(cancel->isHidden());
  // The log was cleared just before the press, so a second change, or none, would fail here.
  EXPECT_EQ(log, QStringList{"change"});
}

TEST(QVSearchField, RadiiAreHalfTheSmallerSide) {
  struct Case { Rect frame; double radius; };
  for (const Case c : {Case{Rect(0, 0, 200, 22), 11}, Case{Rect(0, 0, 20, 30), 10}}) {
    std::unique_ptr<QVSearchField> field(platform::make<QVSearchField>(Rect(0, 0, 50, 50)));
    // The field is built at 50 by 50 and then resized, so the radii must follow the new size: 200
    // by 22 gives 22 / 2 = 11, and 20 by 30 gives 20 / 2 = 10.
    field->setFrameSize(c.frame.size);
    EXPECT_EQ(field->xRadius(), c.radius);
    EXPECT_EQ(field->yRadius(), c.radius);
    EXPECT_EQ(field->baseCell()->xRadius(), c.radius);
  }
}

// Records the text delegate's calls; answers should-begin as configured.
struct TextDelegate : platform::ControlTextEditingDelegate {
  QStringList* log;
  // Left empty, the delegate gives no opinion and editing goes ahead; false refuses it.
  std::optional<bool> begin_answer;
  explicit TextDelegate(QStringList* l) : log(l) {}
  std::optional<bool> controlTextShouldBeginEditing(platform::TextField*, platform::FieldEditor*) override {
    log->append("shouldBegin");
    return begin_answer;
  }
  bool controlTextDidBeginEditing(const platform::Notification&) override { log->append("didBegin"); return true; }
  bool controlTextDidChange(const platform::Notification& n) override {
    // The notification's object is the field editor.
    log->append(qobject_cast<platform::FieldEditor*>(n.object.value<QObject*>()) != nullptr ? "didChange(editor)"
                                                                                             : "didChange");
    return true;
  }
};

TEST(QVSearchField, ClicksAnnounceThemselvesBeforeEditingAndTheTextDelegateComesLast) {
  ShownWindow shown;
  auto* field = platform::make<QVSearchField>(Rect(20, 120, 200, 22), shown.content());
  QStringList log;
  // The test keeps its own pointer so that it can change the answer while the field is using the
  // delegate.
  auto delegate = std::make_shared<TextDelegate>(&log);
  field->setTextDelegate(delegate);
  auto notifications = controls_fixtures::NotificationLog(
      &log, field, {{kQVSearchFieldDidMouseDownNotification, "mouseDown"}, {kQVTextFieldTextDidChangeNotification, "change"}});
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 11));
  ASSERT_NE(editorOf(field), nullptr);
  // The search field edits on a click, though it never becomes first responder itself.
  EXPECT_FALSE(field->isEditing());
  QTest::keyClicks(editorOf(field), QStringLiteral("a"));
  // One click and one key give the whole sequence. The field's own change notification comes
  // before the delegate hears of the same change.
  EXPECT_EQ(log, (QStringList{"mouseDown", "shouldBegin", "didBegin", "change", "didChange(editor)"}));

  // A delegate answering NO keeps the field from starting to edit.
  log.clear();
  // Emptied first, so that an empty value at the end proves the "b" was refused.
  field->setText(QStringLiteral(""));
  // Tab ends the current editing; the next click then has to ask the delegate again.
  QTest::keyClick(editorOf(field), Qt::Key_Tab);
  delegate->begin_answer = false;
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 11));
  // A refusal still leaves an editor in the field, but what is typed there does not reach the
  // value.
  ASSERT_NE(editorOf(field), nullptr);
  QTest::keyClicks(editorOf(field), QStringLiteral("b"));
  EXPECT_EQ(field->stringValue(), QStringLiteral(""));
  EXPECT_TRUE(field->cancelButtonCell()->isHidden());
}

TEST(QVSearchField, TheFirstClickIntoAnInactiveWindowOnlyActivatesIt) {
  ShownWindow shown;
  auto* field = platform::make<QVSearchField>(Rect(20, 120, 200, 22), shown.content());
  // Showing a second window takes the key status from the first, as the assertion below confirms.
  ShownWindow other(Rect(500, 100, 100, 100));
  ASSERT_FALSE(shown.window->isKeyWindow());
  QStringList log;
  auto notifications =
      controls_fixtures::NotificationLog(&log, field, {{kQVSearchFieldDidMouseDownNotification, "mouseDown"}});
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 11));
  EXPECT_TRUE(shown.window->isKeyWindow());
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(field->currentEditor(), nullptr);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 11));
  // The log holds a single entry, so the click that activated the window was not reported late
  // either.
  EXPECT_EQ(log, QStringList{"mouseDown"});
}

}  // namespace
