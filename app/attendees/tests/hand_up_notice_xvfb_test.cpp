// The hand-up notice against a real notification server (dunst on a session bus of the test's
// own, under Xvfb): delivered and shown, replaced by the next one, withdrawn by an empty update,
// and a name holding mark-up shown as written.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "app/attendees/handup/qv_hand_up_view_controller.h"
#include "app/platform/appkit/user_notification_center.h"
#include "app/shell/qv_app_delegate.h"
#include "tests/support/spin_until.h"

namespace {

QString artifacts() {
  const QString dir = qEnvironmentVariable("PELTRIX_ARTIFACTS_DIR", QStringLiteral("test-artifacts")) +
                      QStringLiteral("/hand_up_notice");
  QDir().mkpath(dir);
  return dir;
}

class HandUpNoticeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return bus.canReadLine(); },
                                        [&] { bus.waitForReadyRead(100); }));
    address = QString::fromUtf8(bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QFile rc(folder.filePath("dunstrc"));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("[global]\n    markup = full\n    format = \"<b>%s</b>\\n%b\"\n    geometry = \"420x5-20+20\"\n");
    rc.close();
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("dunst"), {"-config", rc.fileName()});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return ctl({"count", "displayed"}) == "0"; },
                                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }));
  }
  void TearDown() override {
    QVAppDelegate::shared()->deliverNotification(nullptr);
    server.kill();
    server.waitForFinished();
    bus.kill();
    bus.waitForFinished();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // dunstctl's answer, trimmed.
  QString ctl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("dunstctl"), args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  bool waitFor(const std::function<bool()>& done) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, done,
                                   [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
  }
  void deliver(const QString& names) {
    QVAppDelegate::shared()->deliverNotification(
        QVHandUpViewController::notificationWithTitle(QStringLiteral("举手信息"), names, QStringLiteral(""), {}));
  }
  // The bodies of the notices the server has closed, newest first.
  QStringList closedBodies() {
    QStringList bodies;
    const QJsonArray list = QJsonDocument::fromJson(ctl({"history"}).toUtf8()).object().value("data").toArray();
    for (const QJsonValue& v : list.isEmpty() ? QJsonArray() : list.at(0).toArray())
      bodies << v.toObject().value("body").toObject().value("data").toString();
    return bodies;
  }

  QTemporaryDir folder;
  QProcess bus;
  QProcess server;
  QString address;
};

TEST_F(HandUpNoticeServer, DeliveredReplacedWithdrawnAndShownAsWritten) {
  deliver(QStringLiteral("乙, 甲"));
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "displayed"}) == "1"; }));
  QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts() + "/hand_up_notice.png");

  deliver(QStringLiteral("丙, 乙, 甲"));
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "history"}) == "1" && ctl({"count", "displayed"}) == "1"; }));
  EXPECT_EQ(closedBodies(), QStringList{"乙, 甲"});

  QVAppDelegate::shared()->deliverNotification(nullptr);
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "displayed"}) == "0"; }));

  deliver(QStringLiteral("<b>丁</b> & Co"));
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "displayed"}) == "1"; }));
  QGuiApplication::primaryScreen()->grabWindow(0).save(artifacts() + "/hand_up_notice_markup.png");
  QVAppDelegate::shared()->deliverNotification(nullptr);
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "displayed"}) == "0"; }));
  // The server got the name escaped: its mark-up reading gives the characters back as typed.
  ASSERT_FALSE(closedBodies().isEmpty());
  EXPECT_EQ(closedBodies().front(), QStringLiteral("&lt;b&gt;丁&lt;/b&gt; &amp; Co"));
}

TEST_F(HandUpNoticeServer, WithNoServiceTheNoticeSaysItWasNotTaken) {
  // Taken by the service: nothing else is asked of the caller.
  int undelivered = 0;
  auto note = [&] {
    auto made = QVHandUpViewController::notificationWithTitle(QStringLiteral("举手信息"), QStringLiteral("乙"), {}, {});
    made->undelivered = [&] { ++undelivered; };
    return made;
  };
  QVAppDelegate::shared()->deliverNotification(note());
  ASSERT_TRUE(waitFor([&] { return ctl({"count", "displayed"}) == "1"; }));
  EXPECT_EQ(undelivered, 0);
  // No session bus (the bus would start the service again on demand): one withdrawn before the
  // failure came back is not shown another way; the next one is.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  QVAppDelegate::shared()->deliverNotification(note());
  QVAppDelegate::shared()->deliverNotification(nullptr);
  QVAppDelegate::shared()->deliverNotification(note());
  ASSERT_TRUE(waitFor([&] { return undelivered >= 1; }));
  // The answers come in the calls' order: the withdrawn one's came first.
  EXPECT_EQ(undelivered, 1);
}

}  // namespace
