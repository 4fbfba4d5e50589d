/*
 * Exercises windows through their public calls and checks both sides of a change: what delegates
 * and notifications report, and what Qt's flags, native window and geometry show. Logging
 * delegates record their callbacks in order, and events left over from showing a window are
 * drained first where a log must start empty. Modal runs block their caller, so their work is
 * queued beforehand; a sheet returns at once and reports its code later through a callback. A
 * delegate declared after its window is detached before the test ends, since locals are destroyed
 * in reverse order.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/appkit/text_field.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Application;
using platform::Notification;
using platform::Rect;
using platform::Size;
using platform::Window;

// The rect describes the content, not the frame, and the window is ready only after
// initWithContentRect(), the second step of its creation.
std::unique_ptr<Window> makeStyledWindow(const Rect& content, quint64 style) {
  auto window = std::make_unique<Window>();
  window->initWithContentRect(content, style);
  return window;
}

QString modeNow() { return platform::RunLoop::main()->currentMode(); }

TEST(PlatformWindowLook, StyleMasksBecomeQtHintsAndStandardButtons) {
  // Expected answers for a style mask: 1 enables none of the three buttons, 3 adds close, and 15
  // adds minimise and zoom as well.
  struct Case {
    quint64 mask;
    bool close, mini, zoom;
  };
  for (const Case& c : {Case{3, true, false, false}, Case{15, true, true, true}, Case{1, false, false, false}}) {
    auto w = makeStyledWindow(Rect(10, 10, 200, 100), c.mask);
    for (int type : {platform::kWindowCloseButton, platform::kWindowMiniaturizeButton, platform::kWindowZoomButton,
                     platform::kWindowToolbarButton, platform::kWindowFullScreenButton}) {
      // For all three masks the five buttons exist; an ability the mask leaves out shows as a
      // disabled button and an absent Qt hint, not as null.
      EXPECT_NE(w->standardWindowButton(type), nullptr) << c.mask << " " << type;
    }
    EXPECT_EQ(w->standardWindowButton(platform::kWindowCloseButton)->isEnabled(), c.close);
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowCloseButtonHint), c.close) << c.mask;
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowMinimizeButtonHint), c.mini) << c.mask;
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowMaximizeButtonHint), c.zoom) << c.mask;
    // Only a resizable window can be resized by the window manager.
    EXPECT_EQ(w->minimumSize() == w->maximumSize(), !(c.mask & platform::kWindowStyleMaskResizable)) << c.mask;
  }
  // Without a title bar the close button does not exist at all, so here the lookup does give null.
  // Unlike AppKit's default, such a window may still become key.
  auto borderless = makeStyledWindow(Rect(0, 0, 50, 50), platform::kWindowStyleMaskBorderless);
  EXPECT_TRUE(borderless->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(borderless->standardWindowButton(platform::kWindowCloseButton), nullptr);
  EXPECT_TRUE(borderless->canBecomeKeyWindow());

  auto w = makeStyledWindow(Rect(10, 10, 200, 100), 15);
  w->setOpaque(false);
  w->setAlphaValue(0.5);
  w->setLevel(1);
  EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(w->alphaValue(), 0.5);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  // Without a window manager the frame is the content.
  EXPECT_EQ(w->frameRectForContentRect(Rect(5, 6, 70, 80)), Rect(5, 6, 70, 80));
  EXPECT_EQ(w->contentRectForFrameRect(Rect(5, 6, 70, 80)), Rect(5, 6, 70, 80));
}

class CloseLog : public platform::WindowDelegate {
 public:
  QStringList log;
  // Answers yes, so a window that stays open was not kept open by the delegate.
  std::optional<bool> windowShouldClose(Window*) override {
    log << "should close";
    return true;
  }
  void windowWillClose(const Notification&) override { log << "will close"; }
};

TEST(PlatformWindowLook, ADisabledCloseButtonRefusesTheWindowManagersCloseButNotCloseItself) {
  CloseLog delegate;
  auto w = makeStyledWindow(Rect(10, 10, 200, 100), 15);
  w->setDelegate(&delegate);
  w->makeKeyAndOrderFront();
  w->standardWindowButton(platform::kWindowCloseButton)->setEnabled(false);
  EXPECT_TRUE(w->isVisible());  // new hints leave it shown
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->close());  // as the window manager asks
  w->performClose();         // as the close button would: refused too, after the delegate's word
  EXPECT_TRUE(w->isVisible());
  // Skips both the button's state and the delegate's windowShouldClose(), but still tells it
  // windowWillClose(), the one entry in the log.
  w->closeWindow();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(delegate.log, (QStringList{"will close"}));  // neither refusal asked the delegate
}

class HideCounter : public QObject {
 public:
  int hides = 0;
  // Returning false lets the event go on to the window, so counting does not change what is
  // tested.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
};

// A window hidden and shown again before the window manager has mapped it can stay unmapped, so
// new hints on a shown window reach its native window as it is.
TEST(PlatformWindowLook, NewHintsOnAShownWindowKeepItsNativeWindowShown) {
  auto w = makeStyledWindow(Rect(10, 10, 200, 100), 15);
  w->makeKeyAndOrderFront();
  // Kept to compare at the end: QWidget::setWindowFlags() hides a shown widget, so a change made
  // that way alone would show as a hide.
  const WId native = w->winId();
  HideCounter counter;
  w->installEventFilter(&counter);
  w->standardWindowButton(platform::kWindowCloseButton)->setEnabled(false);
  EXPECT_FALSE(w->windowHandle()->flags() & Qt::WindowCloseButtonHint);
  w->setLevel(1);
  EXPECT_TRUE(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  w->standardWindowButton(platform::kWindowCloseButton)->setEnabled(true);
  EXPECT_EQ(w->windowHandle()->flags(), w->windowFlags());
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(counter.hides, 0);
  EXPECT_EQ(w->winId(), native);
  EXPECT_TRUE(w->isVisible());
  // A new kind of window needs a new native window; it comes back shown.
  auto parent = makeStyledWindow(Rect(10, 10, 300, 200), 15);
  w->setDialogParent(parent.get());
  // The type is compared under its mask because Qt::Dialog contains the bit of Qt::Window, so
  // testing for it with a plain & would also succeed on an ordinary window.
  EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(w->isVisible());
}

class WillDidLog : public platform::WindowDelegate {
 public:
  QStringList log;
  void windowWillMove(const Notification&) override { log << "will move"; }
  void windowDidMove(const Notification&) override { log << "did move"; }
  void windowDidResize(const Notification&) override { log << "did resize"; }
  // Keeps the width asked for and always answers 99 for the height, which these tests never ask
  // for, so 99 in a result can come only from this answer.
  std::optional<Size> windowWillResize(Window*, const Size& s) override {
    log << "will resize " + platform::stringFromSize(s);
    return Size{s.width, 99};
  }
};

class FullScreenLog : public platform::WindowDelegate {
 public:
  QStringList log;
  void windowWillEnterFullScreen(const Notification&) override { log << "will enter"; }
  void windowDidEnterFullScreen(const Notification&) override { log << "did enter"; }
  void windowWillExitFullScreen(const Notification&) override { log << "will exit"; }
  void windowDidExitFullScreen(const Notification&) override { log << "did exit"; }
  void windowWillMiniaturize(const Notification&) override { log << "will mini"; }
  void windowDidMiniaturize(const Notification&) override { log << "did mini"; }
};

TEST(PlatformWindowLook, TheApplicationsOwnChangesAreAnnouncedBeforeTheyHappen) {
  WillDidLog delegate;
  auto w = makeStyledWindow(Rect(10, 10, 200, 100), 15);
  w->makeKeyAndOrderFront();
  // Moves and resizes from the first showing are let through before the delegate listens, or they
  // would be in its log.
  peltrix_test::drainEvents();
  w->setDelegate(&delegate);
  QObject observer;
  Rect seen_at_will;
  // The block reads the window's rect while the notification is being posted, which shows whether
  // the move had happened yet.
  platform::NotificationCenter::defaultCenter().addObserver(&observer, "NSWindowWillMoveNotification", {},
                                                            [&](const Notification&) { seen_at_will = w->contentRect(); });
  w->setFrame(Rect(40, 50, 300, 120), true);
  EXPECT_EQ(seen_at_will, Rect(10, 10, 200, 100));  // still where it was
  // The delegate's size holds, the top edge where the caller put it.
  EXPECT_EQ(w->contentRect(), Rect(40, 71, 300, 99));
  EXPECT_EQ(w->contentView()->frame().size, (Size{300, 99}));
  // The size is settled with the delegate before the move is announced, and the did messages
  // follow once both changes are made.
  EXPECT_EQ(delegate.log, (QStringList{"will resize {300, 120}", "will move", "did move", "did resize"}));
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);

  // Full screen and miniaturising, asked by the application: each will message once, before.
  FullScreenLog full;
  w->setDelegate(&full);
  w->toggleFullScreen(nullptr);
  EXPECT_EQ(full.log.value(0), "will enter");
  peltrix_test::drainEvents();
  w->toggleFullScreen(nullptr);
  peltrix_test::drainEvents();
  w->miniaturize();
  peltrix_test::drainEvents();
  EXPECT_EQ(full.log, (QStringList{"will enter", "did enter", "will exit", "did exit", "will mini", "did mini"}));
  // full is declared after the window and destroyed before it, so the window must let go of it
  // first.
  w->setDelegate(nullptr);
}

TEST(PlatformWindowLook, AFullScreenSizeIsTakenWithoutTheResizeAnswer) {
  WillDidLog delegate;
  auto w = makeStyledWindow(Rect(10, 10, 200, 100), 15);
  w->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  w->setDelegate(&delegate);
  w->toggleFullScreen(nullptr);
  peltrix_test::drainEvents();
  EXPECT_TRUE(w->inFullScreen());
  EXPECT_EQ(w->contentRect().size, (Size{double(w->width()), double(w->height())}));
  EXPECT_NE(w->contentRect().size.height, 99);
  EXPECT_FALSE(delegate.log.join(' ').contains("will resize"));
  // Out again, the answer holds as before.
  w->toggleFullScreen(nullptr);
  peltrix_test::drainEvents();
  EXPECT_FALSE(w->inFullScreen());
  // The window was 100 high before, so 99 shows that the delegate was asked again on the way out.
  EXPECT_EQ(w->contentRect().size.height, 99);
  w->setDelegate(nullptr);
}

TEST(PlatformWindowLook, CentringPutsTheWindowAcrossTheMiddleAndAThirdDown) {
  auto w = makeStyledWindow(Rect(0, 0, 400, 300), 15);
  w->center();
  const Rect area = platform::Screen::mainScreen()->visibleFrame();
  EXPECT_EQ(w->contentRect().origin.x, std::floor(area.origin.x + (area.size.width - 400) / 2));
  // Cocoa's y grows upward, so two thirds of the spare height go below the window and one third
  // above: in an area 900 high at origin 0, the spare 600 gives y = 400 and leaves 200 on top.
  EXPECT_EQ(w->contentRect().origin.y, std::floor(area.origin.y + (area.size.height - 300) * 2 / 3));
}

// A window whose override point keeps every event of one type for itself.
class KeepingWindow : public Window {
  Q_OBJECT
 public:
  platform::EventType kept = platform::EventType::LeftMouseDown;
  QStringList seen;
  void sendEvent(const platform::Event* e) override {
    seen << QString::number(int(e->type));
    // The base sendEvent() is what dispatches to the views; without that call the event ends here.
    if (e->type != kept) Window::sendEvent(e);
  }
};

class PressLog : public platform::View {
  Q_OBJECT
 public:
  int presses = 0;
  // When set, the press also goes to the base handler, which hands it up the responder chain as
  // unhandled.
  bool pass_on = false;
  void mouseDown(const platform::Event* e) override {
    ++presses;
    if (pass_on) platform::View::mouseDown(e);
  }
};

TEST(PlatformWindowEvents, SendEventSeesEachEventBeforeTheDispatchAndABackgroundPressMovesTheWindow) {
  KeepingWindow w;
  w.initWithContentRect(Rect(100, 100, 200, 100), 15);
  auto* view = platform::make<PressLog>(Rect(0, 0, 100, 100), w.contentView());
  w.makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(view->presses, 0);
  // Press and release both came through sendEvent(), yet the view heard no press, since the window
  // kept it.
  EXPECT_EQ(w.seen, (QStringList{"1", "2"}));
  w.kept = platform::EventType::Invalid;
  w.setMovableByWindowBackground(true);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(view->presses, 1);
  EXPECT_EQ(w.backgroundMovesStarted(), 0);  // the view took the press
  view->pass_on = true;
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(w.backgroundMovesStarted(), 1);
}

TEST(PlatformModal, ARunNestsAnEventLoopWhereCommonAndModalTimersFireAndDefaultPerformsWait) {
  peltrix_test::FakePlatformClock clock;
  auto panel = makeStyledWindow(Rect(0, 0, 200, 100), 3);
  QStringList log;
  QObject target;
  platform::RunLoop* loop = platform::RunLoop::main();
  // Due at once but only in the default mode, so it has to sit out the whole modal run.
  loop->perform([&] { log << "default"; }, {QString::fromLatin1(platform::kDefaultRunLoopMode)}, 0, &target);
  loop->addTimer(platform::Timer::timer(0.1, false, [&](platform::Timer&) { log << "common " + modeNow(); }),
                 QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(platform::Timer::timer(0.2, false,
                                        [&](platform::Timer&) {
                                          log << "modal";
                                          // A hand-over from another thread's point of view runs too.
                                          loop->performOnThread([&] { log << "hand-over"; }, platform::handOverModes(), false);
                                        }),
                 QString::fromLatin1(platform::kModalPanelRunLoopMode));
  // Last of the three timers, so the run cannot end before the others have fired.
  loop->addTimer(platform::Timer::timer(0.3, false,
                                        [&](platform::Timer&) {
                                          log << "stop";
                                          Application::shared()->stopModalWithCode(7);
                                        }),
                 QString::fromLatin1(platform::kModalPanelRunLoopMode));
  clock.pump(50);
  const qint64 code = Application::shared()->runModalForWindow(panel.get());
  clock.pump(0);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(log, (QStringList{"common NSModalPanelRunLoopMode", "modal", "hand-over", "stop"}));
  EXPECT_EQ(Application::shared()->modalWindow(), nullptr);
  peltrix_test::drainEvents();
  EXPECT_EQ(log.last(), "default");  // once the run is over
}

// The window manager is told a modal run's window is a dialog of the window it stands over:
// no minimise or maximise, never behind its parent.
TEST(PlatformModal, ARunsWindowIsADialogTransientForTheKeyWindowWhileItRuns) {
  auto main = makeStyledWindow(Rect(0, 0, 400, 300), 15);
  // The run takes the key window as the parent, so main must be key before it begins.
  main->makeKeyAndOrderFront();
  auto panel = makeStyledWindow(Rect(0, 0, 200, 100), 3);
  Qt::WindowFlags during;
  QWindow* parent_during = nullptr;
  // The dialog type and the transient parent are read from inside the run, into locals, because
  // they are promised only while it lasts.
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0.0, false,
                                                             [&](platform::Timer&) {
                                                               during = panel->windowFlags();
                                                               parent_during = panel->windowHandle()->transientParent();
                                                               Application::shared()->stopModalWithCode(1);
                                                             }),
                                      QString::fromLatin1(platform::kModalPanelRunLoopMode));
  EXPECT_EQ(Application::shared()->runModalForWindow(panel.get()), 1);
  EXPECT_EQ(during & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_FALSE(during.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(during.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(parent_during, main->windowHandle());
}

TEST(PlatformModal, NestedRunsUnwindInOrderAndARunWithoutAStopAnswersAbort) {
  auto outer = makeStyledWindow(Rect(0, 0, 200, 100), 3);
  auto inner = std::make_unique<Window>();
  inner->initWithContentRect(Rect(0, 0, 100, 50), 3);
  QStringList log;
  platform::RunLoop* loop = platform::RunLoop::main();
  const QStringList modal{QString::fromLatin1(platform::kModalPanelRunLoopMode)};
  loop->perform(
      [&] {
        log << QStringLiteral("outer modal %1").arg(Application::shared()->modalDepth());
        // Queued before the inner run is entered, because that call holds this block until the
        // inner run is over.
        loop->perform(
            [&] {
              log << QStringLiteral("inner modal %1").arg(Application::shared()->modalDepth());
              inner.reset();  // the inner window goes away: that run ends as aborted
            },
            modal);
        log << QStringLiteral("inner ended %1").arg(Application::shared()->runModalForWindow(inner.get()));
        EXPECT_EQ(Application::shared()->modalWindow(), outer.get());
        Application::shared()->stopModalWithCode(platform::kModalResponseContinue);
      },
      modal);
  log << QStringLiteral("outer ended %1").arg(Application::shared()->runModalForWindow(outer.get()));
  // The log also pins the codes: an aborted run answers -1001, and kModalResponseContinue is
  // -1002.
  EXPECT_EQ(log, (QStringList{"outer modal 1", "inner modal 2", "inner ended -1001", "outer ended -1002"}));
}

TEST(PlatformSheet, ASheetStartsAtOnceBlocksItsParentAndReportsItsCodeOnce) {
  auto parent = makeStyledWindow(Rect(100, 100, 400, 300), 15);
  auto* pressed = platform::make<PressLog>(Rect(0, 0, 400, 300), parent->contentView());
  parent->makeKeyAndOrderFront();
  auto sheet = makeStyledWindow(Rect(0, 0, 200, 100), 3);
  QList<qint64> codes;
  ASSERT_TRUE(parent->beginSheet(sheet.get(), [&](qint64 code) { codes << code; }));
  EXPECT_FALSE(parent->beginSheet(makeStyledWindow(Rect(0, 0, 10, 10), 3).get(), nullptr));  // one at a time
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->windowHandle()->transientParent(), parent->windowHandle());
  // Centred across the parent, just under its top edge.
  EXPECT_EQ(sheet->contentRect(), Rect(200, 300, 200, 100));
  peltrix_test::drainEvents();
  // Sent to the QWindow and not to the view, so that the click goes through Qt's window-level
  // delivery, where a modal sheet can block it.
  QTest::mouseClick(parent->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(pressed->presses, 0);
  EXPECT_TRUE(codes.isEmpty());

  parent->endSheet(sheet.get(), 4);
  parent->endSheet(sheet.get(), 5);  // over already
  EXPECT_EQ(codes, (QList<qint64>{4}));
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(parent->attachedSheet(), nullptr);
  QTest::mouseClick(parent->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(pressed->presses, 1);
}

class DidEnd : public QObject {
  Q_OBJECT
 public:
  QStringList log;
  // Q_INVOKABLE makes the method callable by name through Qt's meta-object system; the selector's
  // first part names it, and the code and context follow as arguments.
  Q_INVOKABLE void sheetDidEnd(platform::Window* sheet, qint64 code, const QVariant& context) {
    log << QStringLiteral("%1 %2 %3").arg(sheet != nullptr).arg(code).arg(context.toString());
  }
};

TEST(PlatformSheet, TheApplicationsSheetCallsItsDidEndSelectorAndADyingParentEndsItsSheet) {
  auto parent = makeStyledWindow(Rect(100, 100, 400, 300), 15);
  auto sheet = makeStyledWindow(Rect(0, 0, 200, 100), 3);
  DidEnd delegate;
  ASSERT_TRUE(Application::shared()->beginSheet(sheet.get(), parent.get(), &delegate,
                                                "sheetDidEnd:returnCode:contextInfo:", QStringLiteral("ctx")));
  // No parent, so it is refused, and the refusal does not call the delegate: the log compared
  // below has one entry.
  EXPECT_FALSE(Application::shared()->beginSheet(sheet.get(), nullptr, &delegate, "sheetDidEnd:", {}));
  Application::shared()->endSheet(sheet.get(), -1000);
  EXPECT_EQ(delegate.log, (QStringList{"1 -1000 ctx"}));

  QList<qint64> codes;
  // The sheet can be used again after its first end; this time its parent is destroyed under it,
  // and the handler must still hear a code.
  ASSERT_TRUE(parent->beginSheet(sheet.get(), [&](qint64 code) { codes << code; }));
  parent.reset();
  EXPECT_EQ(codes, (QList<qint64>{platform::kModalResponseAbort}));
  // The sheet belongs to this test and outlives the parent, so its link to the parent has to be
  // cleared.
  EXPECT_EQ(sheet->sheetParent(), nullptr);
}

TEST(PlatformCursor, HidingNestsAndHiddenUntilMovedEndsAtTheNextMotion) {
  using platform::Cursor;
  // Hides are counted: two hides and one unhide leave one hide in force.
  Cursor::hide();
  Cursor::hide();
  Cursor::unhide();
  EXPECT_TRUE(Cursor::isHidden());
  Cursor::unhide();
  EXPECT_FALSE(Cursor::isHidden());
  // Were the count to go to -1, the next hide() would bring it only to 0 and leave the cursor
  // showing.
  Cursor::unhide();  // below zero stays at zero
  EXPECT_FALSE(Cursor::isHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  auto w = makeStyledWindow(Rect(0, 0, 100, 100), 15);
  w->makeKeyAndOrderFront();
  Cursor::setHiddenUntilMouseMoves(true);
  EXPECT_TRUE(Cursor::isHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  QTest::mouseMove(w.get(), QPoint(10, 10));
  EXPECT_FALSE(Cursor::isHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

class EditorDelegate : public platform::WindowDelegate {
 public:
  // Null stands for no answer, and the window then falls back to the field's own editor.
  platform::View* editor = nullptr;
  QList<QObject*> asked;
  platform::View* windowWillReturnFieldEditor(Window*, QObject* client) override {
    asked << client;
    return editor;
  }
};

TEST(PlatformFieldEditor, TheWindowAsksItsDelegateAndElseGivesTheFieldsOwnEditor) {
  auto w = makeStyledWindow(Rect(0, 0, 200, 100), 15);
  auto* field = platform::make<platform::TextField>(Rect(10, 10, 100, 22), w->contentView());
  EXPECT_EQ(w->fieldEditor(true, field), field->fieldEditor());
  EXPECT_EQ(w->fieldEditor(true, w.get()), nullptr);
  EditorDelegate delegate;
  w->setDelegate(&delegate);
  EXPECT_EQ(w->fieldEditor(true, field), field->fieldEditor());  // the delegate gave none
  // Made without a parent, so the test owns it and deletes it after the window has dropped the
  // delegate.
  delegate.editor = platform::make<platform::View>(Rect(0, 0, 1, 1));
  EXPECT_EQ(w->fieldEditor(false, field), delegate.editor);
  // Both calls made since the delegate was set are here: it is asked again even though it gave
  // nothing the first time.
  EXPECT_EQ(delegate.asked, (QList<QObject*>{field, field}));
  w->setDelegate(nullptr);
  delete delegate.editor;
}

}  // namespace

#include "modal_sheet_test.moc"
