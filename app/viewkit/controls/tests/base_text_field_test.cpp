/*
 * Drives the text field and its cell through real windows, synthetic input and rendered images.
 * Delegate calls and notifications are written into one shared string list, so the tests compare
 * their order relative to each other and not just their presence. Fields are owned by a window or
 * a parent view that outlives the local delegates, so a test clears the delegate pointer before it
 * ends. The cell tests check geometry by number and drawing by pixel or by golden image.
 */
#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/controls/tests/controls_fixtures.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Size;
using views_fixtures::ShownWindow;

// Logs every call delegate message; answers as configured.
struct RecordingDelegate : QVTextFieldDelegate {
  // Borrowed: the list must outlive the delegate.
  QStringList* log;
  std::optional<bool> should_clear;
  explicit RecordingDelegate(QStringList* l) : log(l) {}
  std::optional<bool> textFieldShouldClear(QVBaseTextField*) override {
    log->append("shouldClear");
    return should_clear;
  }
  bool textFieldDidBeginEditing(QVBaseTextField*) override { log->append("didBegin"); return true; }
  std::optional<bool> textFieldShouldEndEditing(QVBaseTextField*) override {
    log->append("shouldEnd");
    return false;  // the field ends anyway
  }
  bool textFieldDidEndEditing(QVBaseTextField*) override { log->append("didEnd"); return true; }
  bool textFieldDidChange(QVBaseTextField*) override { log->append("didChange"); return true; }
};

// The "N:" prefix separates notifications from delegate calls in the shared list.
controls_fixtures::NotificationLog notificationsOf(QVBaseTextField* field, QStringList* log) {
  return controls_fixtures::NotificationLog(log, field,
                                            {{kQVTextFieldTextDidBeginEditingNotification, "N:begin"},
                                             {kQVTextFieldTextDidChangeNotification, "N:change"},
                                             {kQVTextFieldTextDidEndEditingNotification, "N:end"}});
}

// Null while the field is not being edited. Typed keys and input method events are sent to this
// line edit, not to the field.
QLineEdit* fieldEditorOf(QVBaseTextField* field) {
  return field->currentEditor() != nullptr ? field->currentEditor()->lineEdit() : nullptr;
}

TEST(QVBaseTextField, ClickTypeAndTabGiveTheExactSequence) {
  ShownWindow shown;
  auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
  auto* next = platform::make<QVBaseTextField>(Rect(20, 60, 200, 24), shown.content());
  field->setNextKeyView(next);
  QStringList log;
  RecordingDelegate delegate(&log);
  field->setCallDelegate(&delegate);
  auto notifications = notificationsOf(field, &log);

  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(60, 12));
  // An assertion that stops the test, since the lines below use the editor without checking it.
  ASSERT_NE(fieldEditorOf(field), nullptr);
  EXPECT_TRUE(field->isEditing());
  // The editor is the first responder, so the field is not.
  EXPECT_EQ(shown.window->firstResponder(), field->currentEditor());
  EXPECT_FALSE(field->isFirstResponder());
  // The call is refused and editing goes on, as the typing that follows shows.
  EXPECT_FALSE(field->endTextEditing(true));
  QTest::keyClicks(fieldEditorOf(field), QStringLiteral("ab"));
  EXPECT_TRUE(field->baseCell()->isCellFocus());
  QTest::keyClick(fieldEditorOf(field), Qt::Key_Tab);

  // didBegin arrives twice, the second time before the first change, while N:begin is posted once.
  // Each of the two letters gives one didChange and N:change pair. The false answer to shouldEnd
  // does not hold back didEnd.
  EXPECT_EQ(log, (QStringList{"didBegin", "N:begin", "didBegin", "didChange", "N:change", "didChange", "N:change",
                              "shouldEnd", "didEnd", "N:end"}));
  EXPECT_EQ(field->text(), QStringLiteral("ab"));
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(field->baseCell()->isCellFocus());
  EXPECT_EQ(field->currentEditor(), nullptr);
  // Tab went on to the next key view.
  EXPECT_TRUE(next->isEditing());
  // The delegate is declared after the window and so is destroyed first; the field must let go of
  // it before then.
  field->setCallDelegate(nullptr);
}

TEST(QVBaseTextField, ClearsOnBeginEditingOnTheNextTurnUnlessTheDelegateSaysNo) {
  struct Case {
    const char* name;
    bool with_delegate;
    std::optional<bool> answer;
    QString text_after;
    QStringList log;
  };
  // Only an explicit false keeps the text. A missing answer counts as yes, and its log is the same
  // as that for true.
  const Case cases[] = {
      {"no delegate", false, std::nullopt, "", {"N:begin", "N:change"}},
      {"delegate says yes", true, true, "", {"shouldClear", "didBegin", "N:begin", "didChange", "N:change"}},
      {"delegate says no", true, false, "keep", {"shouldClear", "didBegin", "N:begin"}},
      {"delegate has no answer", true, std::nullopt, "", {"shouldClear", "didBegin", "N:begin", "didChange", "N:change"}},
  };
  for (const Case& c : cases) {
    ShownWindow shown;
    auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
    // Set before the delegate and the notification log are attached, so this change does not
    // appear in the expected logs.
    field->setText(QStringLiteral("keep"));
    field->setClearsOnBeginEditing(true);
    QStringList log;
    RecordingDelegate delegate(&log);
    delegate.should_clear = c.answer;
    if (c.with_delegate) field->setCallDelegate(&delegate);
    auto notifications = notificationsOf(field, &log);
    ASSERT_TRUE(shown.window->makeFirstResponder(field));
    // Nothing is cleared within the begin step itself.
    EXPECT_EQ(field->text(), QStringLiteral("keep")) << c.name;
    // Runs the queued events, among them the postponed clear. In the clearing cases this is also
    // where the change entries come from.
    peltrix_test::drainEvents();
    EXPECT_EQ(field->text(), c.text_after) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
    field->setCallDelegate(nullptr);
  }
}

struct KeyGate : QVTextFieldEventDelegate {
  std::optional<bool> answer;
  int downs = 0;
  std::optional<bool> textFieldKeyDown(QVBaseTextField*, const platform::Event*) override {
    // Counted before answering, so refused keys count too.
    ++downs;
    return answer;
  }
};

// A parent that records the keys that reach it: the field's own key handling passes them on.
class KeySink : public platform::View {
  Q_OBJECT
 public:
  int keys = 0;
  // Does not call the base, so the key stops here and is counted once.
  void keyDown(const platform::Event*) override { ++keys; }
};

TEST(QVBaseTextField, EventDelegateGatesKeysAndSetTextIsAChangeOnly) {
  std::unique_ptr<KeySink> sink(platform::make<KeySink>(Rect(0, 0, 300, 100)));
  auto* field = platform::make<QVBaseTextField>(Rect(0, 0, 200, 24), sink.get());
  KeyGate gate;
  field->setEventDelegate(&gate);
  platform::Event key;
  key.type = platform::EventType::KeyDown;
  struct Case { std::optional<bool> answer; int reaches; };
  // False swallows the key and the parent sees 0. True and no answer both let the field's own
  // handling run, which passes the key up, so the parent sees 1.
  for (const Case c : {Case{false, 0}, Case{true, 1}, Case{std::nullopt, 1}}) {
    sink->keys = 0;
    gate.answer = c.answer;
    field->keyDown(&key);
    EXPECT_EQ(sink->keys, c.reaches);
  }
  // The gate is asked once per key whatever it answers.
  EXPECT_EQ(gate.downs, 3);
  field->setEventDelegate(nullptr);

  QStringList log;
  RecordingDelegate delegate(&log);
  field->setCallDelegate(&delegate);
  auto notifications = notificationsOf(field, &log);
  field->setText(QString());
  field->setText(QStringLiteral("x"));
  // Setting the text in code brings no begin or end entries. The first pair comes from setting a
  // null string on a field that was already empty, so a change is reported even when the content
  // stays the same.
  EXPECT_EQ(log, (QStringList{"didChange", "N:change", "didChange", "N:change"}));
  EXPECT_EQ(field->text(), QStringLiteral("x"));
  field->setPlaceholder(QString());
  EXPECT_EQ(field->placeholder(), QStringLiteral(""));
  field->setCallDelegate(nullptr);
}

TEST(QVBaseTextField, ACommittedCompositionIsOneChange) {
  ShownWindow shown;
  auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
  ASSERT_TRUE(shown.window->makeFirstResponder(field));
  QStringList log;
  // Attached after focus was given, so the begin notification is not part of this log.
  auto notifications = notificationsOf(field, &log);
  {
    // Pre-edit text is still being composed. It is not yet the field's content, so nothing may be
    // logged.
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QCoreApplication::sendEvent(fieldEditorOf(field), &preedit);
  }
  EXPECT_TRUE(log.isEmpty());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中文"));
  QCoreApplication::sendEvent(fieldEditorOf(field), &commit);
  // Two characters committed together make one change, not one per character. No call delegate is
  // set, so only the notification appears.
  EXPECT_EQ(log, QStringList{"N:change"});
  EXPECT_EQ(field->text(), QStringLiteral("中文"));
}

TEST(QVBaseTextField, RefusesFocusWhenHiddenDisabledOrSwitchedOff) {
  ShownWindow shown;
  auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
  QStringList log;
  auto notifications = notificationsOf(field, &log);
  struct Case { const char* name; std::function<void(bool)> set; };
  // Each setter takes "on" as "refuse focus", which is why two of them negate it.
  const Case cases[] = {
      {"hidden", [&](bool on) { field->setHidden(on); }},
      {"disabled", [&](bool on) { field->setEnabled(!on); }},
      {"switched off", [&](bool on) { field->setCanSetFirstResponder(!on); }},
  };
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_FALSE(shown.window->makeFirstResponder(field)) << c.name;
    EXPECT_FALSE(field->isEditing()) << c.name;
    // Undone before the next case, so that each refusal has a single cause.
    c.set(false);
  }
  EXPECT_TRUE(log.isEmpty());
  // After setEnabled(false) and then true, the cell's copy of the state must be back to enabled.
  EXPECT_TRUE(field->baseCell()->parentEnabled());
}

// The cell's rectangles, for a field of 200 × 30.
TEST(QVBaseTextFieldCell, TextRectangleCases) {
  std::unique_ptr<QVBaseTextField> field(platform::make<QVBaseTextField>(Rect(0, 0, 200, 30)));
  QVBaseTextFieldCell* cell = field->baseCell();
  const Rect bounds(0, 0, 200, 30);
  // Measured before the placeholder is set; the comparison below relies on the height being the
  // same afterwards.
  const double empty_h = cell->testAttributedString().size().height();
  // An empty field with a plain placeholder centres on "空".
  field->setPlaceholder(QStringLiteral("a placeholder"));
  EXPECT_EQ(cell->testAttributedString().string(), QStringLiteral("空"));
  EXPECT_EQ(cell->textDrawingRectForBounds(bounds), Rect(0, (30 - empty_h) / 2, 200, empty_h));

  // leftSpace 6 and a visible 20-point left view: x 20 (the view replaces the shifted x), 26 narrower.
  cell->setLeftSpace(6);
  cell->setLeftView(platform::make<platform::View>(Rect(0, 0, 20, 16)));
  cell->setRightView(nullptr);
  Rect r = cell->textDrawingRectForBounds(bounds);
  EXPECT_EQ(r.origin.x, 20);
  EXPECT_EQ(r.size.width, 174);
  // Mode 0 and mode 1 (the cell is never editing) take no room; the view is still placed.
  cell->setLeftViewMode(1);
  EXPECT_EQ(cell->textDrawingRectForBounds(bounds).origin.x, 6);
  // Only the left space is taken off: 200 - 6 = 194.
  cell->setLeftViewMode(0);
  EXPECT_EQ(cell->textDrawingRectForBounds(bounds).size.width, 194);
  cell->updateSubviewsWithFrame(bounds, field.get());
  EXPECT_EQ(cell->leftView()->superview(), field.get());
  // The view is centred vertically at (30 - 16) / 2 = 7 and starts at x 0, so the left space of 6
  // does not move it.
  EXPECT_EQ(cell->leftView()->frame(), Rect(0, 7, 20, 16));

  // bottomSpace 4: y counted from 0, not from the space.
  cell->setLeftSpace(0);
  cell->setBottomSpace(4);
  field->setText(QStringLiteral("ab"));
  const double text_h = cell->testAttributedString().size().height();
  r = cell->textDrawingRectForBounds(bounds);
  // The 4 points reduce the height to 26, but the origin is not raised by them. A text 16 high
  // would sit at y 5, not 9.
  EXPECT_EQ(r.origin.y, (26 - text_h) / 2);
  EXPECT_EQ(r.size.height, text_h);

  // Hits count only inside the text rectangle.
  cell->setLeftViewMode(3);
  r = cell->textDrawingRectForBounds(bounds);
  EXPECT_EQ(cell->hitTestForPoint({5, r.origin.y + 1}, bounds, field.get()), platform::kCellHitNone);
  EXPECT_NE(cell->hitTestForPoint({r.origin.x + 5, r.origin.y + 1}, bounds, field.get()), platform::kCellHitNone);
}

TEST(QVBaseTextFieldCell, PillPathRoundsTheShorterSide) {
  struct Case { Rect q; bool arcs; };
  // The 40 × 10 rectangle gets arcs of radius 5, half its shorter side. With a shorter side of 2,
  // lying or standing, no arcs are expected and the path's bounds equal the rectangle.
  for (const Case c : {Case{Rect(0, 0, 40, 10), true}, Case{Rect(0, 0, 40, 2), false}, Case{Rect(0, 0, 2, 40), false}}) {
    const platform::BezierPath p = QVBaseTextFieldCell::bezierPathArcWithRect(c.q);
    const views_fixtures::Arcs arcs = views_fixtures::arcsOf(p);
    if (c.arcs) {
      // Stops the test on a wrong count, because the next lines index into the lists.
      ASSERT_EQ(arcs.radii.size(), 4u);
      EXPECT_NEAR(arcs.radii[0], 5, 1e-6);
      // Half a point further in than 40 - 5 = 35.
      EXPECT_NEAR(arcs.centres[0].x, 34.5, 1e-6);
    } else {
      EXPECT_EQ(p.bounds(), c.q);
    }
  }
}

// The border's colour at the middle of the left edge of a rendered field.
QColor leftEdge(QVBaseTextField* field) {
  const QImage image = views_fixtures::render(field);
  // At normal scale the border path lies 1 point in and is 1 point wide, so it covers x 0.5 to 1.5
  // and reaches pixel column 1. The row comes from the image's own height, so it stays in the
  // middle at other scales.
  return image.pixelColor(1, image.height() / 2);
}

TEST(QVBaseTextFieldCell, FocusColourOnlyInTheActiveWindow) {
  ShownWindow shown;
  auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
  field->setIsDrawStroke(true);
  field->setIsDrawFill(true);
  field->setRectStroke(Color::colorWithDeviceRed(0, 1, 0, 1));
  field->setFocusRingColor(Color::colorWithDeviceRed(1, 0, 0, 1));
  // Compares channels instead of exact colours, because antialiasing mixes the stroke with what
  // lies beneath it.
  EXPECT_GT(leftEdge(field).green(), leftEdge(field).red());
  ASSERT_TRUE(shown.window->makeFirstResponder(field));
  EXPECT_GT(leftEdge(field).red(), leftEdge(field).green());
  // Another window takes key: the focused cell falls back to its plain border.
  ShownWindow other(Rect(500, 100, 100, 100));
  // Guards the check below: if the second window had not become key, the first could still rightly
  // show its focus colour.
  ASSERT_TRUE(other.window->isKeyWindow());
  EXPECT_GT(leftEdge(field).green(), leftEdge(field).red());
}

// Runs again at QT_SCALE_FACTOR=2, where the screen has twice the resolution.
TEST(QVBaseTextFieldCell, BorderIsOneAndAHalfPointsOnAHighResolutionScreenAt2x) {
  // An unset variable counts as 1, so an ordinary run expects a 1-point line.
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
  ShownWindow shown;
  auto* field = platform::make<QVBaseTextField>(Rect(20, 120, 200, 24), shown.content());
  const platform::BezierPath path = field->baseCell()->borderPath(field);
  EXPECT_EQ(path.lineWidth(), scale == 2 ? 1.5 : 1.0);
  // The same at both scales: 1 point in from each side, 200 - 2 = 198 by 24 - 2 = 22. The line
  // width is not part of the path's bounds.
  EXPECT_EQ(path.bounds(), Rect(1, 1, 198, 22));
}

TEST(QVBaseTextField, GoldenRestFocusDisabledAndSideViews) {
  QApplication::setCursorFlashTime(0);  // a steady caret in the focused field
  ShownWindow shown(Rect(100, 100, 220, 130));
  QImage canvas(220, 130, QImage::Format_ARGB32_Premultiplied);
  // An opaque grey lies under the rendered content, so transparent parts come out the same on
  // every run.
  canvas.fill(QColor(236, 236, 236));
  // Shared by all four fields, so that the differences in the picture come from text, focus,
  // enabled state and side views.
  auto style = [](QVBaseTextField* f) {
    f->setIsDrawFill(true);
    f->setIsDrawStroke(true);
    f->setBezeled(false);
    f->setPlaceholder(QStringLiteral("请输入"));
  };
  auto* rest = platform::make<QVBaseTextField>(Rect(10, 98, 200, 24), shown.content());
  style(rest);
  rest->setText(QStringLiteral("rest 文字"));
  auto* focus = platform::make<QVBaseTextField>(Rect(10, 68, 200, 24), shown.content());
  style(focus);
  auto* disabled = platform::make<QVBaseTextField>(Rect(10, 38, 200, 24), shown.content());
  style(disabled);
  disabled->setText(QStringLiteral("disabled"));
  disabled->setEnabled(false);
  auto* sides = platform::make<QVBaseTextField>(Rect(10, 8, 200, 24), shown.content());
  style(sides);
  auto* left = platform::make<QVBaseView>(Rect(0, 0, 24, 16));
  left->setIsDrawFill(true);
  left->setRectFill(Color::colorWithDeviceRed(0.2, 0.5, 0.9, 1));
  sides->setLeftView(left);
  auto* right = platform::make<QVBaseView>(Rect(0, 0, 16, 16));
  right->setIsDrawFill(true);
  right->setRectFill(Color::colorWithDeviceRed(0.9, 0.4, 0.2, 1));
  sides->setRightView(right);
  sides->setText(QStringLiteral("side views"));
  // Only one field in a window can have focus, so the focused look needs a field of its own.
  ASSERT_TRUE(shown.window->makeFirstResponder(focus));
  views_fixtures::render(shown.content());  // the first paint adds the side views
  QPainter painter(&canvas);
  painter.drawImage(0, 0, views_fixtures::render(shown.content()));
  // The painter must finish before the canvas is compared.
  painter.end();
  expectMatchesGolden(canvas, "text_fields");
}

}  // namespace

#include "base_text_field_test.moc"
