// The keyboard's quit: Ctrl-Q in a window runs the quit decision once and is swallowed; other
// keys, a held key and a key pressed while a modal window is up pass on untouched.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/startup/quit_shortcut.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

// Counts the keys that reach it, the modifier keys' own presses left out.
class KeyCounter : public QObject {
 public:
  int keys = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Control && key != Qt::Key_Shift) ++keys;
    return false;
  }
};

TEST(QuitShortcut, CtrlQRunsTheQuitDecisionOnceAndOtherKeysPassOn) {
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  int quits = 0;
  std::unique_ptr<QVQuitShortcut> shortcut(new QVQuitShortcut(nullptr, [&quits] { ++quits; }));
  qApp->installEventFilter(shortcut.get());
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(platform::Rect(100, 100, 300, 200)));
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  KeyCounter reached;
  window->installEventFilter(&reached);

  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(reached.keys, 0);  // swallowed
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Q, Qt::KeyboardModifiers{}},
                                       std::pair{Qt::Key_W, Qt::KeyboardModifiers{Qt::ControlModifier}},
                                       std::pair{Qt::Key_Q, Qt::KeyboardModifiers{Qt::ControlModifier | Qt::ShiftModifier}}}) {
    const int before = reached.keys;
    QTest::keyClick(window.get(), key, modifiers);
    EXPECT_GT(reached.keys, before) << key;
  }
  EXPECT_EQ(quits, 1);
  // Held down: the repeats do nothing.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"), true);
  QCoreApplication::sendEvent(window.get(), &repeat);
  EXPECT_EQ(quits, 1);

  // While a modal window runs, the key is the modal window's.
  std::unique_ptr<platform::Window> modal(platform::make<platform::Window>(platform::Rect(150, 150, 200, 100)));
  QTimer::singleShot(50, [&] {
    QTest::keyClick(modal.get(), Qt::Key_Q, Qt::ControlModifier);
    platform::Application::shared()->stopModal();
  });
  platform::Application::shared()->runModalForWindow(modal.get());
  EXPECT_EQ(quits, 1);
  qApp->removeEventFilter(shortcut.get());
}

}  // namespace
