// The login views and window: the scaled layout and its pictures, the pre-filled masked form and
// its typing rules, and the view controller's one-flow-at-a-time life cycle with a scripted flow.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>

#include <memory>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/application.h"
#include "app/entry/qv_login_window_controller.h"
#include "app/entry/qv_meeting_login_views.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

using views_fixtures::render;

void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

// A flow whose answers the test scripts; it records what its owner asked of it.
class ScriptedFlow : public QVEntryFlow {
 public:
  bool accept = true;
  int starts = 0;
  int cancels = 0;
  QString name, password, code;
  platform::Window* modalWindow() const override { return window; }
  void setModalWindow(platform::Window* w) override { window = w; }
  QVLoginEventViewDelegate* loginDelegate() const override { return delegate; }
  void setLoginDelegate(QVLoginEventViewDelegate* d) override { delegate = d; }
  bool fastLoginButtonPress(QVBaseButton*, const QString& n, const QString& p) override {
    ++starts;
    name = n;
    password = p;
    return accept;
  }
  bool fastLoginWithURLLauncherCode(const QString& c) override {
    ++starts;
    code = c;
    return accept;
  }
  void stopLogin() override { ++cancels; }

  platform::Window* window = nullptr;
  QVLoginEventViewDelegate* delegate = nullptr;
};

// Alerts recorded instead of run modally.
class RecordedAlerts : public QVAlertPresenter {
 public:
  void showAlert(const QString&, const platform::Color&, const QString& informative, const platform::Color&,
                 const QStringList&, const Completion&, QObject*, bool) override {
    informatives << informative;
  }
  QStringList informatives;
};

class LoginWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CredentialStore::setShared(std::make_shared<platform::MemoryCredentialStore>());
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(kLoginUserNameDefault);
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::sharedInstance()->setAlertPresenter(&alerts);
    QVLoginWindowController::registerWithCoordinator();
    QVEntryFlows::setLoginHelperMaker([this] { return makeFlow(); });
    QVEntryFlows::setLauncherHelperMaker([this] { return makeFlow(); });
  }
  void TearDown() override {
    QVEntryFlows::setLoginHelperMaker(nullptr);
    QVEntryFlows::setLauncherHelperMaker(nullptr);
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  QVEntryFlowRef makeFlow() {
    auto flow = std::make_shared<ScriptedFlow>();
    flow->accept = accept;
    flows.push_back(flow);
    return flow;
  }
  QVLoginWindowController* shownLoginWindow() {
    auto* controller = qobject_cast<QVLoginWindowController*>(QVMeetingDelegate::sharedInstance()->loginBaseWindowController());
    if (controller != nullptr) controller->window()->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
    return controller;
  }
  // Runs the panes' animations to their ends.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      clock.advanceMs(100);
      peltrix_test::drainEvents();
    }
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  peltrix_test::FakePlatformClock clock;
  bool accept = true;
  std::vector<std::shared_ptr<ScriptedFlow>> flows;
  RecordedAlerts alerts;
};

TEST_F(LoginWindow, ContentScalesFromTheDesignWidth) {
  QVLoginWindowController* controller = shownLoginWindow();
  ASSERT_NE(controller, nullptr);
  platform::Window* w = controller->window();
  EXPECT_DOUBLE_EQ(w->contentRect().size.width, 1007.9999999999999);
  EXPECT_DOUBLE_EQ(w->contentRect().size.height, 715.4);
  QVMeetingLoginBaseView* base = controller->loginBaseView();
  EXPECT_NEAR(base->sizeScale(), 0.7, 1e-12);
  expectRect(base->logoView()->frame(), Rect((1008 - 358.4) / 2, 715.4 - 98 - 196, 358.4, 98));
  EXPECT_NEAR(base->loginView()->userName()->frame().size.width, 252, 1e-9);
  EXPECT_TRUE(base->joiningView()->isHidden());
  EXPECT_FALSE(base->loginView()->isHidden());

  // At the design width everything takes its design size.
  std::unique_ptr<QVMeetingLoginBaseView> wide(platform::make<QVMeetingLoginBaseView>(Rect(0, 0, 1440, 1000)));
  wide->setFrameSize({1440, 1000});
  EXPECT_DOUBLE_EQ(wide->sizeScale(), 1.0);
  expectRect(wide->logoView()->frame(), Rect(464, 1000 - 280 - 140, 512, 140));
  expectRect(wide->loginView()->frame(), Rect(464, 1000 - 460 - 200, 512, 200));
  expectRect(wide->loginView()->userName()->frame(), Rect(76, 152, 360, 28));
  expectRect(wide->loginView()->loginButton()->frame(), Rect(76, 54, 360, 30));
  expectRect(wide->settingButton()->frame(), Rect(1440 - 32 - 80, 1000 - 32 - 80, 32, 32));
  expectRect(wide->copyrightLabel()->frame(), Rect(0, 50, 1440, 32));
  EXPECT_EQ(wide->groupLabel()->frame().origin.y, 82);
  EXPECT_EQ(wide->settingButton()->toolTip(), QStringLiteral("选项"));
  expectMatchesGolden(render(base), "login_window_default");
  expectMatchesGolden(render(wide.get()), "login_window_wide");
}

TEST_F(LoginWindow, FormIsPrefilledFromTheLastLoginWithTheMeetingPasswordMasked) {
  platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("王小明"), kLoginUserNameDefault);
  platform::CredentialStore::shared().setSecret(kLoginPasswordSecret, QStringLiteral("246810"));
  std::unique_ptr<QVMeetingLoginView> form(platform::make<QVMeetingLoginView>(Rect(0, 0, 358.4, 200)));
  form->setSizeScale(0.7);
  EXPECT_EQ(form->userName()->text(), QStringLiteral("王小明"));
  EXPECT_EQ(form->userPassword()->text(), QStringLiteral("246810"));
  EXPECT_TRUE(form->userPassword()->isSecure());
  EXPECT_FALSE(form->userName()->isSecure());
  EXPECT_EQ(form->userPassword()->fieldEditor()->lineEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form->loginButton()->title(), QStringLiteral("快速入会"));
  expectMatchesGolden(render(form.get()), "login_form_prefilled");
}

TEST_F(LoginWindow, TypedTextIsCutToThirtyAndThePasswordToFifteenDigits) {
  std::unique_ptr<QVMeetingLoginView> form(platform::make<QVMeetingLoginView>(Rect(0, 0, 512, 200)));
  struct Case {
    bool password;
    QString typed, kept;
  };
  const Case cases[] = {
      {false, QString(31, QLatin1Char('a')), QString(30, QLatin1Char('a'))},
      {false, QStringLiteral("会议"), QStringLiteral("会议")},
      {true, QStringLiteral("1a2b3c"), QStringLiteral("123")},
      {true, QStringLiteral("12345678901234567890"), QStringLiteral("123456789012345")},
      {true, QStringLiteral("abc"), QString()},
  };
  const auto cutNotices = [&form] {
    int count = 0;
    for (platform::View* v : form->subviews()) {
      auto* banner = qobject_cast<QVDismissAlertView*>(v);
      if (banner != nullptr && banner->text() == QString::fromUtf8(QVMeetingLoginView::kNameCutMessage)) ++count;
    }
    return count;
  };
  for (const Case& c : cases) {
    QVBaseTextField* field = c.password ? form->userPassword() : form->userName();
    const int before = cutNotices();
    field->setText(c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.typed.toStdString();
    // A name cut at the limit says so over the form.
    EXPECT_EQ(cutNotices() - before, !c.password && c.kept != c.typed ? 1 : 0) << c.typed.toStdString();
  }
  EXPECT_EQ(QVMeetingLoginView::getStringIsNumber(QString()), QString());
}

// The background covers the content whatever the shapes of the picture and the window.
TEST_F(LoginWindow, TheBackgroundFillsTheContentAtEveryShape) {
  QImage pixels(288, 200, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::red);
  for (const platform::Size size : {platform::Size{1008, 700}, platform::Size{1440, 1000}, platform::Size{800, 900}}) {
    std::unique_ptr<QVMeetingLoginBaseView> base(
        platform::make<QVMeetingLoginBaseView>(Rect(0, 0, size.width, size.height)));
    base->backgroundView()->setImage(platform::Image::imageWithCGImage(pixels, QSizeF(288, 200)));
    base->setFrameSize(size);
    EXPECT_EQ(base->backgroundView()->frame(), Rect(0, 0, size.width, size.height));
    EXPECT_EQ(base->backgroundView()->imageRect(), Rect(0, 0, size.width, size.height)) << size.width;
  }
}

TEST_F(LoginWindow, OnePressStartsOneFlowAndTheJoiningPaneLocksTheTitleBar) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  QVMeetingLoginBaseView* base = controller->loginBaseView();
  base->loginView()->userName()->setText(QStringLiteral("Ann"));
  base->loginView()->userPassword()->setText(QStringLiteral("1234"));
  base->loginView()->loginButton()->performClick();
  base->loginView()->loginButton()->performClick();
  vc->loginButtonDidLauncher(QStringLiteral("peltrix://ignored"));  // a launch link while joining
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(flows[0]->starts, 1);
  EXPECT_EQ(flows[0]->name, QStringLiteral("Ann"));
  EXPECT_EQ(flows[0]->password, QStringLiteral("1234"));
  EXPECT_EQ(flows[0]->modalWindow(), controller->window());
  EXPECT_EQ(vc->loginHelper(), flows[0].get());
  settle();
  EXPECT_TRUE(base->loginView()->isHidden());
  EXPECT_FALSE(base->joiningView()->isHidden());
  EXPECT_TRUE(base->joiningView()->progressIndicator2()->isAnimating());
  EXPECT_FALSE(controller->windowCloseButton()->isEnabled());
  EXPECT_FALSE(controller->windowZoomButton()->isEnabled());
  EXPECT_TRUE(controller->windowMiniaturizeButton()->isEnabled());

  vc->loginEventViewShowWindowStateLabel(nullptr, QStringLiteral("正在加入会议..."), 0);
  EXPECT_EQ(base->joiningView()->labelState()->text(), QStringLiteral("正在加入会议..."));
  vc->loginEventViewDidReceiveConnectResult(nullptr, {});  // panes stay
  settle();
  EXPECT_FALSE(base->joiningView()->isHidden());
}

TEST_F(LoginWindow, EscapeOnTheJoiningPaneStopsTheFlowOnce) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  QVMeetingDelegate::sharedInstance()->setLauncherState(QVLauncherStateConnecting);
  vc->loginButtonDidLauncher(QStringLiteral("peltrix://code"));
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(flows[0]->code, QStringLiteral("peltrix://code"));
  settle();
  QTest::keyClick(controller->window(), Qt::Key_Escape);
  EXPECT_EQ(flows[0]->cancels, 1);
  EXPECT_EQ(flows[0]->loginDelegate(), nullptr);
  EXPECT_EQ(vc->launcherHelper(), nullptr);
  EXPECT_TRUE(QVMeetingCenter::sharedInstance()->cancelLogin());
  EXPECT_EQ(QVMeetingDelegate::sharedInstance()->launcherState(), 0);
  settle();
  EXPECT_FALSE(controller->loginBaseView()->loginView()->isHidden());
  EXPECT_TRUE(controller->loginBaseView()->joiningView()->isHidden());
  EXPECT_TRUE(controller->windowCloseButton()->isEnabled());
  QTest::keyClick(controller->window(), Qt::Key_Escape);  // nothing left to stop
  EXPECT_EQ(flows[0]->cancels, 1);
}

TEST_F(LoginWindow, RefusedFlowsAreNotKeptAndAJoinedUserGetsNoNewFlow) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  accept = false;
  vc->loginButtonDidPressed({});
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(vc->loginHelper(), nullptr);
  EXPECT_EQ(flows[0]->loginDelegate(), nullptr);
  settle();
  EXPECT_FALSE(controller->loginBaseView()->loginView()->isHidden());

  // A launch link the flow cannot read: the user is told, and the form stays.
  vc->loginButtonDidLauncher(QStringLiteral("garbage"));
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_EQ(vc->launcherHelper(), nullptr);
  EXPECT_EQ(alerts.informatives, QStringList{QStringLiteral("读取会议启动参数失败，请确认后重试")});
  alerts.informatives.clear();
  settle();
  EXPECT_FALSE(controller->loginBaseView()->loginView()->isHidden());

  accept = true;
  QVMeetingCenter::sharedInstance()->setMyUserID(42);
  vc->loginButtonDidPressed({});
  vc->stopLoadingButtonDidPress({});  // joined: the stop does nothing
  EXPECT_EQ(flows.size(), 2u);
  EXPECT_EQ(alerts.informatives, QStringList{QStringLiteral("网络会议已经入会成功")});
  EXPECT_FALSE(QVMeetingCenter::sharedInstance()->cancelLogin());
}

TEST_F(LoginWindow, NoFlowStartsWhileTheFlowsAreNotInstalled) {
  QVEntryFlows::setLoginHelperMaker(nullptr);
  QVLoginViewController* vc = shownLoginWindow()->loginViewController();
  EXPECT_FALSE(vc->fastLoginButtonPress(nullptr, QStringLiteral("Ann"), QStringLiteral("1")));
  EXPECT_EQ(vc->loginHelper(), nullptr);
}

TEST_F(LoginWindow, FailureReturnsToTheFormAndSuccessClosesTheWindowAndItsRegistryEntry) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  vc->loginButtonDidPressed({});
  ASSERT_EQ(flows.size(), 1u);
  vc->loginEventViewFailedHideJoinMeetingView(nullptr, {});
  EXPECT_EQ(flows[0]->cancels, 1);
  EXPECT_EQ(vc->loginHelper(), nullptr);
  settle();
  EXPECT_FALSE(controller->loginBaseView()->loginView()->isHidden());

  vc->loginButtonDidPressed({});
  ASSERT_EQ(flows.size(), 2u);
  QPointer<QVLoginWindowController> alive(controller);
  vc->loginEventViewSuccessHideJoinMeetingView(nullptr, {});
  EXPECT_EQ(flows[1]->loginDelegate(), nullptr);
  EXPECT_FALSE(controller->window()->isVisible());
  settle();
  EXPECT_TRUE(alive.isNull());
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QString::fromLatin1(kLoginWindowControllerKey)));
  // Asked again, the registry builds a fresh window with the form up.
  QVLoginWindowController* fresh = shownLoginWindow();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->loginBaseView()->loginView()->isHidden());
  EXPECT_TRUE(fresh->loginBaseView()->joiningView()->isHidden());
}

// A launch link's entry that ends without a join (the meeting locked, a refusal, a stop) leaves
// the form offering "重新入会", which tries the same link in one press; a join or a login from the
// form ends the offer.
TEST_F(LoginWindow, ALaunchThatEndedWithoutAJoinIsOneRejoinPressAway) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  MyStateButton* rejoin = controller->loginBaseView()->loginView()->rejoinButton();
  ASSERT_NE(rejoin, nullptr);
  EXPECT_TRUE(rejoin->isHidden());
  const QString link = QStringLiteral("kavrin://launch?code=0a1b2c");
  vc->loginButtonDidLauncher(link);
  ASSERT_EQ(flows.size(), 1u);
  vc->loginEventViewFailedHideJoinMeetingView(nullptr, {});  // "会议被主持人锁定"
  settle();
  EXPECT_FALSE(controller->loginBaseView()->loginView()->isHidden());
  EXPECT_FALSE(rejoin->isHidden());
  EXPECT_EQ(rejoin->title(), QStringLiteral("重新入会"));

  rejoin->performClick(nullptr);
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_EQ(flows[1]->code, link);
  EXPECT_EQ(vc->launcherHelper(), flows[1].get());
  vc->stopLoadingButtonDidPress({});  // stopped by the user: still offered
  settle();
  EXPECT_FALSE(rejoin->isHidden());

  // A login from the form ends the offer; its failure shows the form without it.
  vc->loginButtonDidPressed({});
  ASSERT_EQ(flows.size(), 3u);
  vc->loginEventViewFailedHideJoinMeetingView(nullptr, {});
  settle();
  EXPECT_TRUE(rejoin->isHidden());
  EXPECT_EQ(vc->rejoinLink(), QString());
  rejoin->performClick(nullptr);
  EXPECT_EQ(flows.size(), 3u);

  // A join ends it too.
  vc->loginButtonDidLauncher(link);
  ASSERT_EQ(flows.size(), 4u);
  vc->loginEventViewSuccessHideJoinMeetingView(nullptr, {});
  EXPECT_EQ(vc->rejoinLink(), QString());
}

// An entry that ends with its cause (here an update asked for that cannot be handed over): the
// joining pane fades as the alert comes up, and the cause stays below the form, clear of the
// alert, until the user starts an entry again or stops one (also where a small window puts it
// above the form).
TEST_F(LoginWindow, TheCauseOfAFailedEntryStaysOnTheFormUntilTheUserActs) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVLoginViewController* vc = controller->loginViewController();
  QVMeetingLoginBaseView* base = controller->loginBaseView();
  const QString update = QStringLiteral("此版本需要更新后才能入会");
  vc->loginButtonDidLauncher(QStringLiteral("kavrin://launch?code=0a1b2c"));
  settle();
  vc->loginEventViewShowWindowStateLabel(nullptr, update, QVLoginStateFailure);
  vc->loginEventViewFailedHideJoinMeetingView(nullptr, {});
  vc->showWindowAlertModelMessage(QStringLiteral("温馨提示"), QStringLiteral("版本更新失败，请到网站手动下载更新程序"),
                                  {QStringLiteral("确定")}, nullptr);
  settle();
  EXPECT_TRUE(base->joiningView()->isHidden());
  ASSERT_FALSE(base->causeLabel()->isHidden());
  EXPECT_EQ(base->causeLabel()->text(), update);
  expectMatchesGolden(render(base), "login_window_cause");
  const Rect form = base->loginView()->frame();
  EXPECT_LT(base->causeLabel()->frame().origin.y + base->causeLabel()->frame().size.height, form.origin.y);
  const platform::Size size = base->frame().size;
  base->setFrameSize(platform::Size{1008, 500});  // the window on a screen too small for it
  EXPECT_GT(base->causeLabel()->frame().origin.y, base->loginView()->frame().origin.y + 200);
  EXPECT_LT(base->causeLabel()->frame().origin.y + 22, base->logoView()->frame().origin.y);
  base->setFrameSize(size);

  // A new entry: gone. Its own failure, told after the failed step (a refusal), stays in turn.
  vc->loginButtonDidPressed({});
  EXPECT_TRUE(base->causeLabel()->isHidden());
  vc->loginEventViewShowWindowStateLabel(nullptr, QStringLiteral("正在连接会议..."), QVLoginStateProgress);
  vc->loginEventViewFailedHideJoinMeetingView(nullptr, {});
  vc->loginEventViewShowWindowStateLabel(nullptr, QStringLiteral("会议已被主持人锁定"), QVLoginStateFailure);
  settle();
  EXPECT_FALSE(base->causeLabel()->isHidden());
  EXPECT_EQ(base->causeLabel()->text(), QStringLiteral("会议已被主持人锁定"));

  // The user's stop of an entry that timed out once: the cause goes with it.
  vc->loginButtonDidPressed({});
  vc->loginEventViewShowWindowStateLabel(nullptr, QStringLiteral("连接服务器超时，请检查网络或服务器设置"), QVLoginStateTimeout);
  vc->stopLoadingButtonDidPress({});
  settle();
  EXPECT_FALSE(base->loginView()->isHidden());
  EXPECT_TRUE(base->causeLabel()->isHidden());
}

TEST_F(LoginWindow, ReturnReleasedInAFieldPressesTheLoginButtonOnce) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVMeetingLoginView* form = controller->loginBaseView()->loginView();
  platform::Event other;
  other.keyCode = 0;  // "a"
  EXPECT_EQ(form->textFieldKeyUp(form->userPassword(), &other), std::optional<bool>(true));
  EXPECT_TRUE(flows.empty());
  platform::Event ret;
  ret.keyCode = 36;
  EXPECT_EQ(form->textFieldKeyUp(form->userPassword(), &ret), std::optional<bool>(false));
  EXPECT_EQ(flows.size(), 1u);
}

// Typed as a user does: Return in the password field joins once, with the text typed.
TEST_F(LoginWindow, ReturnTypedInAFieldJoinsOnce) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVMeetingLoginView* form = controller->loginBaseView()->loginView();
  form->userPassword()->mouseDown(nullptr);
  ASSERT_NE(form->userPassword()->currentEditor(), nullptr);
  QTest::keyClicks(form->userPassword()->currentEditor()->lineEdit(), QStringLiteral("8899"));
  QTest::keyClick(form->userPassword()->currentEditor()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(form->userPassword()->text(), QStringLiteral("8899"));
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(flows[0]->starts, 1);
  EXPECT_EQ(flows[0]->password, QStringLiteral("8899"));
}

// The window opens ready for typing: into the name field, or into the password field when the
// last login's name is there already; keys go where the application's focus is.
TEST_F(LoginWindow, OpensWithTheFirstFieldToFillTakingTheTyping) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    if (named) platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("Ann"), kLoginUserNameDefault);
    QVLoginWindowController* controller = shownLoginWindow();
    ASSERT_NE(controller, nullptr);
    QVMeetingLoginView* form = controller->loginBaseView()->loginView();
    QVBaseTextField* expected = named ? form->userPassword() : form->userName();
    ASSERT_NE(expected->currentEditor(), nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), named ? QStringLiteral("8899") : QStringLiteral("Bo"));
    EXPECT_EQ(expected->text(), named ? QStringLiteral("8899") : QStringLiteral("Bo"));
    if (!named) {
      // Back from a panel that took the focus: the form takes the typing again, in the field
      // still to fill.
      platform::Window* w = controller->window();
      w->makeFirstResponder(w);
      ASSERT_EQ(form->userName()->currentEditor(), nullptr);
      platform::Application::shared()->setKeyWindow(nullptr);
      w->makeKeyAndOrderFront();
      peltrix_test::drainEvents();
      EXPECT_NE(form->userPassword()->currentEditor(), nullptr);
    }
    controller->window()->closeWindow();
    peltrix_test::drainEvents();
  }
}

// The fields refuse first responder when asked, yet a name typed, Tab and a code typed land in the
// two fields, as a click into each would put them.
TEST_F(LoginWindow, TabTakesTheTypingFromTheNameFieldToThePasswordField) {
  QVLoginWindowController* controller = shownLoginWindow();
  QVMeetingLoginView* form = controller->loginBaseView()->loginView();
  form->userName()->mouseDown(nullptr);
  ASSERT_NE(form->userName()->currentEditor(), nullptr);
  QTest::keyClicks(form->userName()->currentEditor()->lineEdit(), QStringLiteral("Ann"));
  QTest::keyClick(form->userName()->currentEditor()->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(form->userName()->currentEditor(), nullptr);
  ASSERT_NE(form->userPassword()->currentEditor(), nullptr);
  QTest::keyClicks(form->userPassword()->currentEditor()->lineEdit(), QStringLiteral("8899"));
  EXPECT_EQ(form->userName()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(form->userPassword()->text(), QStringLiteral("8899"));
  // From the password field Tab goes to the login button, which takes no typing: editing ends.
  QTest::keyClick(form->userPassword()->currentEditor()->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(form->userPassword()->currentEditor(), nullptr);
  EXPECT_EQ(form->userPassword()->text(), QStringLiteral("8899"));
  EXPECT_TRUE(flows.empty());
}

}  // namespace

