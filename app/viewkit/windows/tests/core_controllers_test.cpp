/*
 * These tests pin down what the two core controllers promise to their users. The window controller
 * makes a window from a class name, acts as its delegate and passes each message to an optional
 * forward delegate, falling back to a default answer when none comes. The view controller gets its
 * view by class name, from the caller or later through a setter, and runs viewDidLoad once however
 * often the view changes. Unknown class names give a null window or view, not a failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/core_controllers.h"

namespace {

using platform::Notification;
using platform::Rect;
using platform::Size;
using platform::Window;

// Counts the hook's runs and still calls the base, so the base's own part of the hook is not lost.
// A Q_OBJECT class defined in a .cpp needs the .moc include at the end of the file, or its
// meta-object code is missing at link time.
class CountingViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  int loads = 0;
  void viewDidLoad() override {
    ++loads;
    QVCoreViewController::viewDidLoad();
  }
};

// Adds nothing to View but its own class name, by which a test can tell that this class was made
// and not a plain View.
class RegisteredContentView : public platform::View {
  Q_OBJECT
};

}  // namespace

// Lets initWithClass find the class by its name; a name that is not known gives no view, as the
// last case below shows.
QV_REGISTER_CLASS(RegisteredContentView);

namespace {

TEST(CoreWindowController, AWindowFromItsClassNameHasTheFixedStyle) {
  QVCoreWindowController controller;
  // No frame is given, so the default content size of 640 by 480 applies and the title falls back
  // to the class name.
  controller.initWithClass(QStringLiteral("Window"));
  ASSERT_NE(controller.window(), nullptr);
  Window* window = controller.window();
  EXPECT_EQ(window->contentRect().size, (Size{640, 480}));
  EXPECT_EQ(window->styleMask(), 15u);
  EXPECT_EQ(window->title(), QStringLiteral("Window"));
  EXPECT_EQ(window->className(), QStringLiteral("Window"));
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(window->windowOpacity(), 1.0);
  // The controller has to be the window's delegate, or no window message would reach it to be
  // forwarded.
  EXPECT_EQ(window->delegate(), &controller);
  // Stays empty although a class name was passed in; the view controller, in contrast, remembers
  // its name.
  EXPECT_TRUE(controller.windowClassName().isEmpty());

  QVCoreWindowController unknown;
  unknown.initWithClass(QStringLiteral("NoSuchWindow"));
  // Failure shows only as a null window, so a caller has to check for it before using the window.
  EXPECT_EQ(unknown.window(), nullptr);
  unknown.showWindow();  // nothing to do, and no crash
  unknown.close();
}

// A forward delegate that implements every message, answering values apart from the defaults.
struct Everything : platform::WindowDelegate {
  // Names in order of arrival. Comparing the whole list catches a message that is lost, sent twice
  // or forwarded under another name.
  std::vector<QString> heard;
  void note(const char* name) { heard.push_back(QString::fromLatin1(name)); }
  void windowWillMove(const Notification&) override { note("windowWillMove"); }
  void windowDidMove(const Notification&) override { note("windowDidMove"); }
  void windowDidBecomeKey(const Notification&) override { note("windowDidBecomeKey"); }
  void windowDidResignKey(const Notification&) override { note("windowDidResignKey"); }
  void windowDidBecomeMain(const Notification&) override { note("windowDidBecomeMain"); }
  void windowDidResignMain(const Notification&) override { note("windowDidResignMain"); }
  // An optional that holds false is still an answer, distinct from an empty one; the test expects
  // NO to come through and not be replaced by the default YES.
  std::optional<bool> windowShouldClose(Window*) override { note("windowShouldClose"); return false; }
  void windowWillClose(const Notification&) override { note("windowWillClose"); }
  std::optional<bool> windowShouldZoom(Window*, const Rect&) override { note("windowShouldZoom"); return false; }
  void windowDidResize(const Notification&) override { note("windowDidResize"); }
  std::optional<Size> windowWillResize(Window*, const Size&) override { note("windowWillResize"); return Size{1, 2}; }
  void windowDidExpose(const Notification&) override { note("windowDidExpose"); }
  std::optional<Rect> windowWillUseStandardFrame(Window*, const Rect&) override {
    note("windowWillUseStandardFrame");
    return Rect(1, 2, 3, 4);
  }
  void windowWillMiniaturize(const Notification&) override { note("windowWillMiniaturize"); }
  void windowDidMiniaturize(const Notification&) override { note("windowDidMiniaturize"); }
  void windowDidDeminiaturize(const Notification&) override { note("windowDidDeminiaturize"); }
  std::optional<Rect> windowWillPositionSheet(Window*, Window*, const Rect&) override {
    note("windowWillPositionSheet");
    return Rect(5, 6, 7, 8);
  }
  std::optional<bool> windowShouldPopUpDocumentPathMenu(Window*, QObject*) override {
    note("windowShouldPopUpDocumentPathMenu");
    return false;
  }
  void windowDidUpdate(const Notification&) override { note("windowDidUpdate"); }
  void windowDidChangeScreen(const Notification&) override { note("windowDidChangeScreen"); }
  void windowDidChangeScreenProfile(const Notification&) override { note("windowDidChangeScreenProfile"); }
  void windowDidChangeBackingProperties(const Notification&) override { note("windowDidChangeBackingProperties"); }
  void windowWillEnterFullScreen(const Notification&) override { note("windowWillEnterFullScreen"); }
  std::optional<Size> windowWillUseFullScreenContentSize(Window*, const Size&) override {
    note("windowWillUseFullScreenContentSize");
    return Size{9, 9};
  }
  std::optional<quint64> windowWillUseFullScreenPresentationOptions(Window*, quint64) override {
    note("windowWillUseFullScreenPresentationOptions");
    return 77;
  }
  void windowDidEnterFullScreen(const Notification&) override { note("windowDidEnterFullScreen"); }
  void windowDidFailToEnterFullScreen(const Notification&) override { note("windowDidFailToEnterFullScreen"); }
  void windowWillExitFullScreen(const Notification&) override { note("windowWillExitFullScreen"); }
  void windowDidExitFullScreen(const Notification&) override { note("windowDidExitFullScreen"); }
  void windowDidFailToExitFullScreen(const Notification&) override { note("windowDidFailToExitFullScreen"); }
};

// Sends every message three times: to a delegate that answers, to one that implements nothing and
// with no delegate at all. The last two must give the same result.
TEST(CoreWindowController, ThirtyMessagesReachTheForwardDelegateOrGetTheDefaults) {
  const Notification n{QStringLiteral("x"), {}, {}};
  const Rect r(10, 20, 30, 40);
  const Size s{50, 60};
  // Each message, what the implementing delegate answers and what the default is ("" for none).
  struct Message {
    const char* name;
    // Calls the message on the controller and returns the answer as text, so that rows with
    // different answer types fit in one table.
    std::function<QString(QVCoreWindowController&)> send;
    QString implemented;
    QString fallback;
  };
  // Picks the format by the exact type: true becomes YES, Size{50, 60} becomes 50x60 and the
  // number 5 stays 5. A further answer type needs a branch of its own, since nothing is returned
  // after the last one.
  auto text = [](const auto& v) -> QString {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, bool>) return v ? QStringLiteral("YES") : QStringLiteral("NO");
    if constexpr (std::is_same_v<T, Size>) return QStringLiteral("%1x%2").arg(v.width).arg(v.height);
    if constexpr (std::is_same_v<T, Rect>) return platform::stringFromRect(v);
    if constexpr (std::is_same_v<T, quint64>) return QString::number(v);
  };
// Builds a row for a message without an answer. The one argument serves as both the label and the
// method called, so the two cannot drift apart. Both expected texts are empty, so for these rows
// the check of the heard list is the one that counts.
#define VOID_MSG(name) {#name, [&](QVCoreWindowController& c) { c.name(n); return QString(); }, QString(), QString()}
  // Rows with an answer dereference the returned optional, so the controller has to fill it even
  // without a delegate. Defaults are YES for questions, and for proposals the value passed in:
  // size 50x60, rect r or options 5 come back unchanged.
  const std::vector<Message> messages = {
      VOID_MSG(windowWillMove),
      VOID_MSG(windowDidMove),
      VOID_MSG(windowDidBecomeKey),
      VOID_MSG(windowDidResignKey),
      VOID_MSG(windowDidBecomeMain),
      VOID_MSG(windowDidResignMain),
      {"windowShouldClose", [&](QVCoreWindowController& c) { return text(*c.windowShouldClose(nullptr)); }, "NO", "YES"},
      VOID_MSG(windowWillClose),
      {"windowShouldZoom", [&](QVCoreWindowController& c) { return text(*c.windowShouldZoom(nullptr, r)); }, "NO", "YES"},
      VOID_MSG(windowDidResize),
      {"windowWillResize", [&](QVCoreWindowController& c) { return text(*c.windowWillResize(nullptr, s)); }, "1x2",
       "50x60"},
      VOID_MSG(windowDidExpose),
      {"windowWillUseStandardFrame",
       [&](QVCoreWindowController& c) { return text(*c.windowWillUseStandardFrame(nullptr, r)); },
       platform::stringFromRect(Rect(1, 2, 3, 4)), platform::stringFromRect(r)},
      VOID_MSG(windowWillMiniaturize),
      VOID_MSG(windowDidMiniaturize),
      VOID_MSG(windowDidDeminiaturize),
      {"windowWillPositionSheet",
       [&](QVCoreWindowController& c) { return text(*c.windowWillPositionSheet(nullptr, nullptr, r)); },
       platform::stringFromRect(Rect(5, 6, 7, 8)), platform::stringFromRect(r)},
      {"windowShouldPopUpDocumentPathMenu",
       [&](QVCoreWindowController& c) { return text(*c.windowShouldPopUpDocumentPathMenu(nullptr, nullptr)); }, "NO",
       "YES"},
      VOID_MSG(windowDidUpdate),
      VOID_MSG(windowDidChangeScreen),
      VOID_MSG(windowDidChangeScreenProfile),
      VOID_MSG(windowDidChangeBackingProperties),
      VOID_MSG(windowWillEnterFullScreen),
      {"windowWillUseFullScreenContentSize",
       [&](QVCoreWindowController& c) { return text(*c.windowWillUseFullScreenContentSize(nullptr, s)); }, "9x9",
       "50x60"},
      {"windowWillUseFullScreenPresentationOptions",
       [&](QVCoreWindowController& c) { return text(*c.windowWillUseFullScreenPresentationOptions(nullptr, 5)); },
       "77", "5"},
      VOID_MSG(windowDidEnterFullScreen),
      VOID_MSG(windowDidFailToEnterFullScreen),
      VOID_MSG(windowWillExitFullScreen),
      VOID_MSG(windowDidExitFullScreen),
      VOID_MSG(windowDidFailToExitFullScreen),
  };
#undef VOID_MSG
  // Stops the test when a row is dropped or added without the count being changed with it.
  ASSERT_EQ(messages.size(), 30u);
  QVCoreWindowController controller;
  controller.initWithClass(QStringLiteral("Window"));
  Everything everything;
  // Being set as delegate is not enough: an object that overrides nothing must lead to the default
  // just as a null delegate does.
  platform::WindowDelegate nothing;  // implements none
  for (const Message& m : messages) {
    controller.setWindowDelegate(&everything);
    // Cleared after the delegate is set and right before the send, so the list holds just what
    // this one message caused.
    everything.heard.clear();
    EXPECT_EQ(m.send(controller), m.implemented) << m.name;
    EXPECT_EQ(everything.heard, std::vector<QString>{QString::fromLatin1(m.name)}) << m.name;
    controller.setWindowDelegate(&nothing);
    EXPECT_EQ(m.send(controller), m.fallback) << m.name;
    // Besides testing the null case, this leaves the controller without a pointer to the two local
    // delegates, which are destroyed before it.
    controller.setWindowDelegate(nullptr);
    EXPECT_EQ(m.send(controller), m.fallback) << m.name;
  }
}

TEST(CoreWindowController, AForwardDelegateThatRefusesToCloseKeepsTheWindowOpen) {
  struct Refuses : platform::WindowDelegate {
    std::optional<bool> windowShouldClose(Window*) override { return false; }
  } refuses;
  QVCoreWindowController controller;
  // The forward delegate can be given at init. It is declared before the controller, so it
  // outlives it.
  controller.initWithClass(QStringLiteral("Window"), Rect(10, 10, 200, 100), &refuses);
  controller.showWindow();
  // performClose asks windowShouldClose first; the delegate's false has to pass through the
  // controller for the window to stay visible.
  controller.window()->performClose();
  EXPECT_TRUE(controller.window()->isVisible());
  controller.setWindowDelegate(nullptr);
  // The same call now closes the window, which shows that only the delegate's answer held it open.
  controller.window()->performClose();
  EXPECT_FALSE(controller.window()->isVisible());
}

TEST(CoreViewController, ViewDidLoadRunsExactlyOnceWhenTheControllerFirstHasAView) {
  {
    CountingViewController c;
    c.initWithClass(QStringLiteral("RegisteredContentView"));
    ASSERT_NE(c.view(), nullptr);
    // The default frame when only a class name is given.
    EXPECT_EQ(c.view()->frame(), Rect(0, 0, 320, 240));
    EXPECT_EQ(c.view()->className(), QStringLiteral("RegisteredContentView"));
    EXPECT_EQ(c.viewClassName(), QStringLiteral("RegisteredContentView"));
    EXPECT_EQ(c.loads, 1);
    // Replacing the view must not run the hook again, or a subclass would repeat its set-up.
    c.setView(platform::make<platform::View>(Rect(0, 0, 5, 5)));
    EXPECT_EQ(c.loads, 1);
    EXPECT_TRUE(c.isCallViewDidLoad());
  }
  {
    CountingViewController c;
    c.initWithClass(QStringLiteral("RegisteredContentView"), Rect(1, 2, 30, 40));
    // A frame passed in is used as it is, origin included, in place of the default.
    EXPECT_EQ(c.view()->frame(), Rect(1, 2, 30, 40));
    EXPECT_EQ(c.loads, 1);
  }
  {
    CountingViewController c;
    c.initWithView(platform::make<platform::View>(Rect(0, 0, 5, 5)));
    EXPECT_EQ(c.loads, 1);
    // The view came from the caller, so there is no class name to remember, although the view has
    // a class.
    EXPECT_TRUE(c.viewClassName().isEmpty());
  }
  {
    CountingViewController c;  // plain init, then a view
    EXPECT_EQ(c.loads, 0);
    // A null view does not count as the first one: the hook stays unused and runs with the real
    // view below.
    c.setView(nullptr);
    EXPECT_EQ(c.loads, 0);
    c.setView(platform::make<platform::View>(Rect(0, 0, 5, 5)));
    EXPECT_EQ(c.loads, 1);
    c.setView(platform::make<platform::View>(Rect(0, 0, 6, 6)));
    // The count belongs to the controller and not to the view, so a second view leaves it at 1.
    EXPECT_EQ(c.loads, 1);
  }
  {
    CountingViewController c;  // an unknown class: no view, and the hook still runs once
    c.initWithClass(QStringLiteral("NoSuchView"));
    EXPECT_EQ(c.view(), nullptr);
    // Unlike setView(nullptr), a failed lookup by name does use up the hook, so a viewDidLoad
    // override has to cope with view() being null.
    EXPECT_EQ(c.loads, 1);
  }
}

}  // namespace

#include "core_controllers_test.moc"
