#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/field_editor.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Rect;
using views_fixtures::ShownWindow;

// Logs each textShouldEndEditing it hears, with the editor it was given.
class LoggingField : public MyTextField {
  Q_OBJECT
 public:
  QStringList* log = nullptr;
  bool textShouldEndEditing(platform::FieldEditor* editor) override {
    if (log != nullptr) log->append(objectName() + (editor == fieldEditor() ? " own" : " other"));
    return MyTextField::textShouldEndEditing(editor);
  }
};

QLineEdit* lineOf(platform::TextField* field) { return field->fieldEditor()->lineEdit(); }

void clickInto(platform::TextField* field) {
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 12));
  peltrix_test::drainEvents();
}

TEST(AcceptTab, ReturnAndTabAreTypedIntoTheTextAndTheFocusStays) {
  ShownWindow shown;
  auto* field = platform::make<MyTextField>(Rect(20, 120, 200, 24), shown.content());
  auto* next = platform::make<MyTextField>(Rect(20, 60, 200, 24), shown.content());
  field->setNextKeyView(next);
  NSTextFieldAcceptTabDelegate accept;
  field->setDelegate(&accept);
  clickInto(field);
  ASSERT_TRUE(field->currentEditor() != nullptr);
  QTest::keyClicks(lineOf(field), QStringLiteral("a"));
  QTest::keyClick(lineOf(field), Qt::Key_Return);
  QTest::keyClicks(lineOf(field), QStringLiteral("b"));
  QTest::keyClick(lineOf(field), Qt::Key_Tab);
  QTest::keyClicks(lineOf(field), QStringLiteral("c"));
  EXPECT_EQ(lineOf(field)->text(), QStringLiteral("a\nb\tc"));
  EXPECT_EQ(field->stringValue(), QStringLiteral("a\nb\tc"));  // each insertion is a change
  EXPECT_EQ(shown.window->firstResponder(), field->currentEditor());
  EXPECT_EQ(next->currentEditor(), nullptr);

  // Every other command is the field's: Shift-Tab still moves back, and the text stays.
  EXPECT_EQ(accept.controlDoCommandBySelector(field, field->fieldEditor(), "moveLeft:"), std::optional<bool>(false));
  EXPECT_EQ(accept.controlDoCommandBySelector(field, field->fieldEditor(), "insertBacktab:"), std::optional<bool>(false));
  clickInto(next);
  QTest::keyClick(lineOf(next), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_NE(field->currentEditor(), nullptr);
  QTest::keyClick(lineOf(field), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(field->currentEditor(), nullptr);
  EXPECT_EQ(field->stringValue(), QStringLiteral("a\nb\tc"));
  field->setDelegate(nullptr);
}

TEST(WindowFieldEditor, OneEditorForEveryFieldAndWindowAndLastBoxToldAndClearedAsFocusMoves) {
  MyWindowDelegate delegate;
  ShownWindow second;
  ShownWindow shown;  // the key window
  shown.window->setDelegate(&delegate);
  second.window->setDelegate(&delegate);
  auto* first = platform::make<LoggingField>(Rect(20, 120, 200, 24), shown.content());
  auto* other = platform::make<LoggingField>(Rect(20, 60, 200, 24), shown.content());
  first->setObjectName(QStringLiteral("first"));
  other->setObjectName(QStringLiteral("other"));
  QStringList log;
  first->log = &log;
  other->log = &log;

  platform::View* editor = shown.window->fieldEditor(true, first);
  ASSERT_NE(qobject_cast<MyFieldEditor*>(editor), nullptr);
  EXPECT_TRUE(qobject_cast<MyFieldEditor*>(editor)->isFieldEditor());
  EXPECT_EQ(shown.window->fieldEditor(true, other), editor);
  EXPECT_EQ(second.window->fieldEditor(true, second.content()), editor);
  MyFieldEditor* mine = delegate.fieldEditor();

  // Without lastBox the editor resigns and tells nobody.
  EXPECT_TRUE(mine->resignFirstResponder());
  EXPECT_TRUE(log.isEmpty());

  // The field that hands focus to its editor registers with the one editor.
  clickInto(first);
  EXPECT_EQ(mine->lastBox(), first);
  QTest::keyClicks(lineOf(first), QStringLiteral("hello"));
  clickInto(other);
  // The one editor tells `first` with its own editor, then the field's own end of editing asks again.
  EXPECT_EQ(log, (QStringList{"first own", "first own"}));
  EXPECT_EQ(mine->lastBox(), other);
  EXPECT_EQ(first->stringValue(), QStringLiteral("hello"));  // the text typed stays
  log.clear();
  shown.window->makeFirstResponder(nullptr);
  EXPECT_EQ(log, (QStringList{"other own", "other own"}));
  EXPECT_EQ(mine->lastBox(), nullptr);
  first->log = nullptr;
  other->log = nullptr;
  shown.window->setDelegate(nullptr);
  second.window->setDelegate(nullptr);
}

TEST(WindowFieldEditor, AFieldKeepsItsTextAtTheEndOfEditingAndRegistersNowhereWithoutTheEditor) {
  MyWindowDelegate delegate;
  ShownWindow shown;
  auto* field = platform::make<MyTextField>(Rect(20, 120, 200, 24), shown.content());
  clickInto(field);
  QTest::keyClicks(lineOf(field), QStringLiteral("Weekly sync"));
  QTest::keyClick(lineOf(field), Qt::Key_Return);  // the edit ends; the field edits on, text selected
  EXPECT_EQ(field->stringValue(), QStringLiteral("Weekly sync"));
  ASSERT_NE(field->currentEditor(), nullptr);
  EXPECT_EQ(lineOf(field)->selectedText(), QStringLiteral("Weekly sync"));
  // The window's editor was no MyFieldEditor: the delegate never made one.
  EXPECT_EQ(delegate.fieldEditor(), nullptr);
}

}  // namespace

#include "field_editor_test.moc"
