/*
 * Drives real windows through Qt calls and checks what the delegate, the responder state and the
 * widget attributes report afterwards. Each test builds its own window under a unique_ptr and puts
 * its views into that window's content view. Delegate messages are collected in one list, so a
 * single comparison at the end checks both their content and their order. The moc include at the
 * bottom is needed because a class with Q_OBJECT is defined in this source file.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/text_view.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Notification;
using platform::Rect;
using platform::Size;
using platform::Window;

class Delegate : public platform::WindowDelegate {
 public:
  QStringList log;
  bool allow_close = false;
  void windowDidBecomeKey(const Notification& n) override { log << "key " + n.name; }
  void windowDidResignKey(const Notification&) override { log << "resign key"; }
  void windowDidBecomeMain(const Notification&) override { log << "main"; }
  std::optional<bool> windowShouldClose(Window*) override {
    log << "should close";
    return allow_close;
  }
  void windowWillClose(const Notification&) override { log << "will close"; }
  std::optional<Size> windowWillResize(Window*, const Size& proposed) override {
    log << QStringLiteral("will resize %1").arg(platform::stringFromSize(proposed));
    // The log keeps the proposal and the window gets the answer: 300 by 120 is logged as proposed
    // and becomes 300 by 150.
    return Size{proposed.width, 150};  // the delegate fixes the height
  }
  void windowDidResize(const Notification&) override { log << "did resize"; }
};

TEST(PlatformWindow, DelegateMessagesComeFromQtsEventsWithTheWindowAsObject) {
  // Declared before the window so that it is destroyed after it: setDelegate is given a plain
  // pointer.
  Delegate delegate;
  auto window = std::unique_ptr<Window>(platform::make<Window>(Rect(10, 10, 200, 100)));
  window->setDelegate(&delegate);
  QObject observer;
  QVariant posted_object;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, "NSWindowDidResizeNotification", {},
                                                            [&](const Notification& n) { posted_object = n.object; });
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isMainWindow());
  window->resize(300, 120);  // as the window manager would
  peltrix_test::drainEvents();
  EXPECT_EQ(window->contentRect().size, (Size{300, 150}));
  EXPECT_EQ(window->contentView()->frame(), Rect(0, 0, 300, 150));
  EXPECT_EQ(posted_object.value<QObject*>(), window.get());
  window->close();  // the close button: the delegate refuses
  EXPECT_TRUE(window->isVisible());
  delegate.allow_close = true;
  window->performClose();
  EXPECT_FALSE(window->isVisible());
  // The first "should close" comes from the refused close() and has no "will close" after it; the
  // second comes from performClose() and goes through. The height correction from 120 to 150 must
  // not add a second "did resize".
  EXPECT_EQ(delegate.log, (QStringList{"key NSWindowDidBecomeKeyNotification", "main", "will resize {300, 120}",
                                       "did resize", "should close", "should close", "will close", "resign key"}));
  EXPECT_FALSE(window->isKeyWindow());
  // The callback writes to a local by reference, so the registration ends before that local does.
  // The checks above are EXPECTs, which do not return early, so a failure still reaches this line.
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

class Field : public platform::View {
  Q_OBJECT
 public:
  bool refuse_resign = false;
  bool acceptsFirstResponder() const override { return true; }
  bool resignFirstResponder() override { return !refuse_resign; }
};

TEST(PlatformWindow, FirstResponderChangesAskBothSidesAndMoveQtFocus) {
  auto window = std::unique_ptr<Window>(platform::make<Window>(Rect(0, 0, 200, 100)));
  Field* a = platform::make<Field>(Rect(0, 0, 100, 100), window->contentView());
  Field* b = platform::make<Field>(Rect(100, 0, 100, 100), window->contentView());
  platform::View* plain = platform::make<platform::View>(Rect(0, 0, 1, 1), window->contentView());
  window->makeKeyAndOrderFront();
  EXPECT_EQ(window->firstResponder(), window.get());
  EXPECT_TRUE(window->makeFirstResponder(a));
  EXPECT_EQ(window->firstResponder(), a);
  EXPECT_FALSE(window->makeFirstResponder(plain));  // does not accept: the window takes it
  EXPECT_EQ(window->firstResponder(), window.get());
  EXPECT_TRUE(window->makeFirstResponder(a));
  a->refuse_resign = true;
  // False has two meanings here. When the new view does not accept, the old one has already given
  // way and the window is first responder; when the old view refuses to resign, nothing moves and
  // it stays.
  EXPECT_FALSE(window->makeFirstResponder(b));
  EXPECT_EQ(window->firstResponder(), a);
  a->refuse_resign = false;
  EXPECT_TRUE(window->makeFirstResponder(b));
  EXPECT_EQ(window->focusWidget(), b);  // Qt focus moved with it
}

TEST(PlatformWindow, ATextViewIsFirstResponderWhileItCanBeEditedOrSelected) {
  auto window = std::unique_ptr<Window>(platform::make<Window>(Rect(0, 0, 200, 100)));
  auto* text = platform::make<platform::TextView>(Rect(0, 0, 100, 50), window->contentView());
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->makeFirstResponder(text));
  EXPECT_EQ(window->firstResponder(), text);
  EXPECT_EQ(window->focusWidget(), text->textEdit());  // typed keys go to its editor
  // Focus is taken away first, so the refusal below comes from the text view no longer accepting,
  // not from a resign step.
  window->makeFirstResponder(nullptr);
  text->setEditable(false);
  text->setSelectable(false);
  EXPECT_FALSE(window->makeFirstResponder(text));
  EXPECT_EQ(window->firstResponder(), window.get());
}

}  // namespace

namespace {

// A window that is not opaque needs an alpha channel only where its background lets something
// through: one that fills itself with an opaque colour gets none (each repaint would clear it
// first), in either order of the calls, and still answers that it is not opaque.
TEST(PlatformWindow, OnlyASeeThroughBackgroundGivesANonOpaqueWindowAnAlphaChannel) {
  using platform::Color;
  // The first three members are the input; translucent is the expected
  // Qt::WA_TranslucentBackground.
  struct Case {
    bool opaque;
    Color background;
    bool backgroundFirst;
    bool translucent;
  };
  // Alpha 128 of 255 still lets something through, so it counts as see-through. The null colour is
  // never set and leaves the window's default background in place.
  const Case cases[] = {
      {false, Color::whiteColor(), false, false},
      {false, Color::whiteColor(), true, false},
      {false, Color::clearColor(), false, true},
      {false, Color::colorWithDeviceBytes(10, 20, 30, 128), true, true},
      {false, Color(), false, true},
      {true, Color::clearColor(), false, false},
  };
  for (const Case& c : cases) {
    auto window = std::unique_ptr<Window>(platform::make<Window>(Rect(10, 10, 40, 30)));
    if (c.backgroundFirst && !c.background.isNull()) window->setBackgroundColor(c.background);
    window->setOpaque(c.opaque);
    if (!c.backgroundFirst && !c.background.isNull()) window->setBackgroundColor(c.background);
    EXPECT_EQ(window->isOpaque(), c.opaque);
    EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), c.translucent)
        << c.opaque << " " << c.background.alphaComponent() << " " << c.backgroundFirst;
    // Qt turns this attribute on together with WA_TranslucentBackground but does not turn it off
    // with it. In the first row the window is non-opaque with its default background, translucent
    // by the fifth row, before white arrives, so both attributes have to be cleared.
    if (!c.translucent) EXPECT_FALSE(window->testAttribute(Qt::WA_NoSystemBackground));
  }
}

}  // namespace

#include "window_test.moc"
