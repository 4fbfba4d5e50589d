// The server address panel: what typing leaves in the fields, confirm's warnings and what it
// stores (a pasted URL as its host), cancel storing nothing, not even after the restore button.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/panels/tests/panel_fixture.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/panels/address/qv_meeting_address_view.h"
#include "app/panels/tests/panel_messages.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"

namespace {

class AddressPanel : public PanelTest {
 protected:
  void SetUp() override {
    for (const char* key : {"ServerIP", "ServerPort"}) defaults().removeObjectForKey(QString::fromLatin1(key));
    QVMeetingUtility::setServerIP(QStringLiteral("meet.example.org"));
    QVMeetingUtility::setServerPort(QStringLiteral("8443"));
    PanelTest::SetUp();
  }
  void TearDown() override {
    PanelTest::TearDown();
    for (const char* key : {"ServerIP", "ServerPort"}) defaults().removeObjectForKey(QString::fromLatin1(key));
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static QVMeetingAddressView* open() { return PanelTest::open<QVMeetingAddressView>(kAddressWindowControllerKey); }
  static bool isOpen() { return PanelTest::isOpen(kAddressWindowControllerKey); }
  static QString stored(const char* key) { return defaults().objectForKey(QString::fromLatin1(key)).toString(); }

};

TEST_F(AddressPanel, ShowsTheStoredValuesAndTheRestoreButtonBesideCancel) {
  QVMeetingAddressView* v = open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->myServerIP()->text(), QStringLiteral("meet.example.org"));
  EXPECT_EQ(v->myServerPort()->text(), QStringLiteral("8443"));
  EXPECT_EQ(v->myServerPort()->placeholderString(), QStringLiteral("443"));
  const platform::Rect cancel = v->cancelButton()->frame();
  EXPECT_EQ(v->defualtButton()->frame(), platform::Rect(cancel.origin.x - 130, cancel.origin.y, 100, 26));
  EXPECT_EQ(v->myServerIP()->frame(), platform::Rect(130, 51, 270, 26));
  EXPECT_EQ(v->myPortLabel()->frame(), platform::Rect(0, 5, 130, 24));
  expectMatchesGolden(views_fixtures::render(v), "address_panel");
}

TEST_F(AddressPanel, TypingKeepsThirtyHostUnitsAndTenPortDigits) {
  QVMeetingAddressView* v = open();
  struct Case {
    bool port;
    QString typed;
    QString kept;
  };
  const Case cases[] = {
      {false, QString(40, QLatin1Char('h')), QString(30, QLatin1Char('h'))},
      {false, QStringLiteral("会议.example"), QStringLiteral("会议.example")},
      {true, QStringLiteral("12a34"), QStringLiteral("1234")},
      {true, QStringLiteral("x"), QStringLiteral("")},
      {true, QStringLiteral("123456789012"), QStringLiteral("1234567890")},
      {true, QStringLiteral("１２"), QStringLiteral("")},  // full-width digits are not ASCII digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QVBaseTextField* field = c.port ? v->myServerPort() : v->myServerIP();
    field->setText(c.typed);
    EXPECT_EQ(field->text(), c.kept);
  }
}

TEST_F(AddressPanel, ConfirmWarnsInOrderAndStoresWhatWasTyped) {
  struct Case {
    QString host;
    QString port;
    const char* warning;  // nullptr: accepted
  };
  const Case cases[] = {
      {QString(), QString(), "服务器地址不能为空，请先输入服务器地址"},
      {QStringLiteral("h"), QString(), "服务器端口不能为空，请先输入服务器端口"},
      {QStringLiteral("h"), QStringLiteral("12a"), "服务器端口内容错误，请输入服务器端口为纯数字"},
      {QStringLiteral("h"), QStringLiteral("65536"), "服务器端口范围错误，请输入服务器端口(0-65535)"},
      {QStringLiteral("h"), QStringLiteral("999999"), "服务器端口范围错误，请输入服务器端口(0-65535)"},
      {QStringLiteral("h"), QStringLiteral("4294967297"), "服务器端口范围错误，请输入服务器端口(0-65535)"},
      {QStringLiteral("h"), QStringLiteral("0"), "服务器端口不能为0，请输入服务器端口(1-65535)"},
      {QStringLiteral("h"), QStringLiteral("000"), "服务器端口不能为0，请输入服务器端口(1-65535)"},
      {QStringLiteral("  "), QStringLiteral("443"), "服务器地址不能为空，请先输入服务器地址"},
      {QStringLiteral("https://"), QStringLiteral("443"), "服务器地址格式错误，请只输入服务器的主机名或IP地址"},
      {QStringLiteral("meet.example.com:8443"), QStringLiteral("443"), "服务器地址格式错误，请只输入服务器的主机名或IP地址"},
      {QStringLiteral("me@meet.example.com"), QStringLiteral("443"), "服务器地址格式错误，请只输入服务器的主机名或IP地址"},
      {QStringLiteral("meet example"), QStringLiteral("443"), "服务器地址格式错误，请只输入服务器的主机名或IP地址"},
      {QStringLiteral("https://meet.example.com/"), QStringLiteral("1"), nullptr},
      {QStringLiteral("h"), QStringLiteral("65535"), nullptr},
      {QStringLiteral("h"), QStringLiteral("0443"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.host + " " + c.port).toStdString());
    const QString warning = QVMeetingAddressView::validationWarning(c.host, c.port);
    EXPECT_EQ(warning, c.warning ? QString::fromUtf8(c.warning) : QString());
  }

  // Through the panel: a warning stores nothing and keeps it open; success stores as typed.
  QVMeetingAddressView* v = open();
  v->myServerIP()->setText(QStringLiteral("10.1.2.3"));
  v->myServerPort()->setText(QStringLiteral("65536"));
  v->enterButton()->performClick();
  peltrix_test::drainEvents();
  EXPECT_EQ(panelMessages(v), QStringList{QStringLiteral("服务器端口范围错误，请输入服务器端口(0-65535)")});
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("meet.example.org"));
  v->myServerPort()->setText(QStringLiteral("0443"));
  v->enterButton()->performClick();
  peltrix_test::drainEvents();
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("10.1.2.3"));
  EXPECT_EQ(stored("ServerPort"), QStringLiteral("0443"));
}

TEST(AddressHost, AnAddressPastedFromABrowserLeavesItsHost) {
  struct Case {
    const char* typed;
    const char* host;  // nullptr: no host
  };
  const Case cases[] = {
      {"https://meet.example.com/", "meet.example.com"}, {"meet.example.com/join?x=1#a", "meet.example.com"},
      {" http://10.1.2.3 ", "10.1.2.3"},                   {"kavrin://[::1]/x", "[::1]"},
      {"meet.example.com", "meet.example.com"},          {"https://:443/", nullptr},
      {"::1", nullptr},                                  {"/path", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVMeetingAddressView::hostOfAddress(c.typed), c.host ? QString(c.host) : QString()) << c.typed;
  }
}

TEST_F(AddressPanel, APastedUrlIsStoredAsItsHost) {
  QVMeetingAddressView* v = open();
  v->myServerIP()->setText(QStringLiteral("https://meet.example.com/"));
  v->myServerPort()->setText(QStringLiteral("8443"));
  v->enterButton()->performClick();
  peltrix_test::drainEvents();
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("meet.example.com"));
  EXPECT_EQ(stored("ServerPort"), QStringLiteral("8443"));
}

TEST_F(AddressPanel, CancelStoresNothingNotEvenARestore) {
  QVMeetingAddressView* v = open();
  v->myServerIP()->setText(QStringLiteral("other.example"));
  QTest::keyClick(v->window(), Qt::Key_Escape);
  peltrix_test::drainEvents();
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("meet.example.org"));

  // Restore fills the fields; cancel then leaves the settings as they were, confirm stores them.
  const QString port_before = stored("ServerPort");
  v = open();
  v->defualtButton()->performClick();
  EXPECT_EQ(v->myServerIP()->text(), QVMeetingUtility::defualtServerIP());
  EXPECT_EQ(v->myServerPort()->text(), QStringLiteral("443"));
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("meet.example.org"));
  EXPECT_TRUE(isOpen());
  QPointer<QVMeetingAddressView> view(v);
  v->cancelButton()->performClick();
  EXPECT_EQ(view->returnCode(), 0);
  peltrix_test::drainEvents();
  EXPECT_EQ(stored("ServerIP"), QStringLiteral("meet.example.org"));
  EXPECT_EQ(stored("ServerPort"), port_before);
  v = open();
  v->defualtButton()->performClick();
  v->enterButton()->performClick();
  peltrix_test::drainEvents();
  EXPECT_EQ(stored("ServerIP"), QVMeetingUtility::defualtServerIP());
  EXPECT_EQ(stored("ServerPort"), QStringLiteral("443"));
}

}  // namespace
