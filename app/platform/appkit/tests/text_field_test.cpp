// The text field stand-in: its field editor, the commands and the key views, and the text view.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/qt_translations.h"
#include "app/platform/appkit/text_field.h"
#include "app/platform/appkit/text_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::FieldEditor;
using platform::Rect;
using platform::TextField;
using platform::Window;

struct Shown {
  Shown() : window(platform::make<Window>(Rect(100, 100, 300, 200))) {
    window->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  TextField* field(double y) { return platform::make<TextField>(Rect(10, y, 200, 24), window->contentView()); }
  std::unique_ptr<Window> window;
};

struct CommandDelegate : platform::ControlTextEditingDelegate {
  QStringList log;
  QByteArray swallow;
  std::optional<bool> should_begin;
  std::optional<bool> controlDoCommandBySelector(TextField*, FieldEditor*, const char* command) override {
    log << QString::fromLatin1(command);
    return QByteArray(command) == swallow;
  }
  std::optional<bool> controlTextShouldBeginEditing(TextField*, FieldEditor*) override { return should_begin; }
  bool controlTextDidEndEditing(const platform::Notification&) override { log << "end"; return true; }
};

TEST(TextFieldEditor, CommandsGoToTheDelegateFirstThenMoveOrEnd) {
  Shown shown;
  TextField* a = shown.field(150);
  TextField* b = shown.field(100);
  a->setNextKeyView(b);
  CommandDelegate delegate;
  a->setDelegate(&delegate);
  b->setDelegate(&delegate);
  ASSERT_TRUE(shown.window->makeFirstResponder(a));
  ASSERT_NE(a->currentEditor(), nullptr);
  EXPECT_EQ(shown.window->firstResponder(), a->currentEditor());

  // A command the delegate takes changes nothing; Escape alone does nothing either.
  delegate.swallow = "insertNewline:";
  QTest::keyClick(a->currentEditor()->lineEdit(), Qt::Key_Return);
  QTest::keyClick(a->currentEditor()->lineEdit(), Qt::Key_Escape);
  ASSERT_NE(a->currentEditor(), nullptr);
  // Tab goes on to the next key view, Shift-Tab back to the previous one.
  QTest::keyClick(a->currentEditor()->lineEdit(), Qt::Key_Tab);
  ASSERT_NE(b->currentEditor(), nullptr);
  EXPECT_EQ(a->currentEditor(), nullptr);
  QTest::keyClick(b->currentEditor()->lineEdit(), Qt::Key_Backtab);
  ASSERT_NE(a->currentEditor(), nullptr);
  delegate.swallow.clear();
  // Return ends the edit and, as on the platform, the field goes on editing its text, selected.
  QTest::keyClick(a->currentEditor()->lineEdit(), Qt::Key_Return);
  ASSERT_NE(a->currentEditor(), nullptr);
  EXPECT_EQ(shown.window->firstResponder(), a->currentEditor());
  EXPECT_EQ(a->currentEditor()->lineEdit()->selectedText(), a->stringValue());
  EXPECT_EQ(delegate.log, (QStringList{"insertNewline:", "cancelOperation:", "insertTab:", "end", "insertBacktab:",
                                       "end", "insertNewline:", "end"}));
  a->setDelegate(nullptr);
  b->setDelegate(nullptr);
}

TEST(TextFieldEditor, ARefusedFirstChangeKeepsTheTextAndTheEditorIsPlacedAtTheEditingRectangle) {
  Shown shown;
  TextField* field = shown.field(150);
  field->setBezeled(false);
  field->setStringValue(QStringLiteral("old"));
  CommandDelegate delegate;
  delegate.should_begin = false;
  field->setDelegate(&delegate);
  ASSERT_TRUE(shown.window->makeFirstResponder(field));
  FieldEditor* editor = field->currentEditor();
  EXPECT_EQ(editor->frame(), field->cell()->editingRectForBounds(field->bounds()));
  EXPECT_EQ(editor->string(), QStringLiteral("old"));
  QTest::keyClicks(editor->lineEdit(), QStringLiteral("x"));
  EXPECT_EQ(editor->string(), QStringLiteral("old"));
  EXPECT_EQ(field->stringValue(), QStringLiteral("old"));
  delegate.should_begin = true;
  QTest::keyClick(editor->lineEdit(), Qt::Key_End);
  QTest::keyClicks(editor->lineEdit(), QStringLiteral("!"));
  EXPECT_EQ(field->stringValue(), QStringLiteral("old!"));
  // A disabled field gives up editing without asking.
  field->setEnabled(false);
  EXPECT_EQ(field->currentEditor(), nullptr);
  EXPECT_EQ(delegate.log, QStringList{});
  field->setDelegate(nullptr);
}

// A secure field masks its text with one bullet, at rest (the cell draws it) and while edited
// (the line edit shows it): at rest it draws what a plain field holding the bullets draws.
TEST(TextFieldEditor, ASecureFieldShowsTheSameBulletAtRestAndWhileEdited) {
  Shown shown;
  TextField* secure = shown.field(150);
  TextField* plain = shown.field(100);
  secure->setSecure(true);
  secure->setStringValue(QStringLiteral("1234"));
  plain->setStringValue(QString(4, QChar(platform::kSecureBullet)));
  peltrix_test::drainEvents();
  EXPECT_EQ(secure->grab().toImage(), plain->grab().toImage());
  ASSERT_TRUE(shown.window->makeFirstResponder(secure));
  ASSERT_NE(secure->currentEditor(), nullptr);
  EXPECT_EQ(secure->currentEditor()->lineEdit()->displayText(), QString(4, QChar(platform::kSecureBullet)));
}

// A field that is never edited builds no line edit; one edited later gets the font, text
// colour and alignment it was given before, as the line edit made with the field would have.
TEST(TextFieldEditor, TheEditorIsMadeOnFirstEditWithTheSettingsGivenBefore) {
  Shown shown;
  TextField* field = shown.field(150);
  const platform::Font font = platform::Font::systemFontOfSize(17);
  field->setFont(font);
  field->setTextColor(platform::Color::colorWithDeviceBytes(0x4A, 0x90, 0xE2));
  field->setAlignment(1);
  field->setStringValue(QStringLiteral("abc"));
  peltrix_test::drainEvents();
  EXPECT_EQ(field->findChild<QLineEdit*>(), nullptr);

  ASSERT_TRUE(shown.window->makeFirstResponder(field));
  ASSERT_NE(field->currentEditor(), nullptr);
  QLineEdit* line = field->currentEditor()->lineEdit();
  EXPECT_EQ(line->font(), font.qfont());
  EXPECT_EQ(line->palette().color(QPalette::Text), QColor(0x4A, 0x90, 0xE2));
  EXPECT_EQ(line->alignment(), Qt::AlignRight);
  EXPECT_EQ(line->text(), QStringLiteral("abc"));
  // A setting given while the editor exists still reaches it.
  field->setAlignment(2);
  EXPECT_EQ(line->alignment(), Qt::AlignHCenter);
}

// Qt's own texts come in the program's language once its catalogue is installed; a language
// without a catalogue installs nothing and leaves the texts as they were.
TEST(QtTranslations, QtsOwnDialogTextsSpeakTheProgramsLanguage) {
  const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  EXPECT_FALSE(platform::installQtTranslations(QStringLiteral("xx_YY")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
  ASSERT_TRUE(platform::installQtTranslations(QString::fromLatin1(platform::kProgramLanguage)));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

TEST(TextViewStandIn, TabAndNewlineGoIntoTheTextAndTheWidthCanTrackOrNot) {
  std::unique_ptr<platform::TextView> view(platform::make<platform::TextView>(Rect(0, 0, 100, 40)));
  view->setString(QStringLiteral("a"));
  view->textEdit()->moveCursor(QTextCursor::End);
  view->insertTabIgnoringFieldEditor();
  view->insertNewlineIgnoringFieldEditor();
  EXPECT_EQ(view->string(), QStringLiteral("a\t\n"));
  EXPECT_EQ(view->textEdit()->lineWrapMode(), QTextEdit::WidgetWidth);
  view->setWidthTracksTextView(false);
  EXPECT_EQ(view->textEdit()->lineWrapMode(), QTextEdit::NoWrap);
  // Vertically resizable by default: the view follows the text's height, bounded by its maximum.
  view->setMaxSize(platform::Size{100, 60});
  view->setString(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
  EXPECT_EQ(view->frame().size.height, 60);
}

}  // namespace
