// The session's input source against a real X server: a left-button release whose press came
// before the source opened (a control opens it from its press handler) is left out when it is
// ours, even when the source reads it before Qt delivers the same release to our window, and
// reported when the press was elsewhere. xdotool presses through XTest; the source's count of
// raw events read is the barrier that it has seen the release.
#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/platform/appkit/x11_input.h"
#include "tests/support/qt/event_helpers.h"

namespace {

// xdotool without delivering what it caused: Qt's own copy of the input stays queued.
bool xdotoolQueued(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Runs the event loop without user input until done holds.
bool spinWithoutInputUntil(const std::function<bool()>& done) {
  return corvane_test::spinUntil(corvane_test::kSpinDeadline, done,
                                 [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10); });
}

struct UnseenPress {
  const char* name;
  QPoint press;    // in the screen, before the source opens
  QPoint release;  // the pointer moved there, still pressed, before the source opens
  bool reported;
};

TEST(X11GlobalInput, ReleaseOfAPressMadeBeforeItOpenedIsLeftOutWhenOurs) {
  QWidget window;
  window.setGeometry(40, 40, 200, 160);
  window.show();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));

  const UnseenPress cases[] = {
      {"pressed and released over our window", {120, 100}, {130, 110}, false},
      {"pressed over our window, dragged out", {120, 100}, {700, 600}, false},
      {"pressed and released elsewhere", {700, 600}, {710, 610}, true},
  };
  for (const UnseenPress& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ours = !c.reported;
    ASSERT_TRUE(xdotoolQueued({"mousemove", QString::number(c.press.x()), QString::number(c.press.y()), "mousedown", "1",
                               "mousemove", QString::number(c.release.x()), QString::number(c.release.y())}));
    // Qt's reader thread queues the press for the main thread in its own time: a press over our
    // window is waited for. One elsewhere reaches none of our windows, so nothing can come.
    if (ours)
      ASSERT_TRUE(peltrix_test::spinUntil([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
    else
      ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);

    std::vector<platform::EventType> seen;
    std::unique_ptr<platform::X11GlobalInput> source =
        platform::X11GlobalInput::open([&](const platform::Event& e) { seen.push_back(e.type); });
    ASSERT_NE(source, nullptr) << "XInput 2.2 is part of Xvfb";
    const quint64 before = platform::X11GlobalInput::eventsRead();
    ASSERT_TRUE(xdotoolQueued({"mouseup", "1"}));
    ASSERT_TRUE(spinWithoutInputUntil([&] { return platform::X11GlobalInput::eventsRead() > before; }));
    // The source read the release while Qt still holds its copy: the order that lost the first
    // click of a control.
    EXPECT_EQ(QGuiApplication::mouseButtons() == Qt::LeftButton, ours);
    const bool released = std::find(seen.begin(), seen.end(), platform::EventType::LeftMouseUp) != seen.end();
    EXPECT_EQ(released, c.reported);

    // Qt hands out the input it held back when its connection next reads an event: a motion
    // back to where the press was.
    ASSERT_TRUE(xdotoolQueued({"mousemove", QString::number(c.press.x()), QString::number(c.press.y())}));
    ASSERT_TRUE(peltrix_test::spinUntil([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
  }
}

}  // namespace
