// The updater hand-over with a fake updater program, the configuration defaults and start at login.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_app_start_at_login.h"
#include "app/shell/qv_application_config.h"
#include "app/shell/qv_application_updater.h"
#include "app/shell/tests/shell_fakes.h"
#include "app/util/directory_paths.h"
#include "app/util/property_list.h"
#include "tests/support/qt/pinned_environment.h"
#include "tests/support/spin_until.h"

#include <sys/stat.h>

#include <cmath>

namespace {

// Help with no usable address says why nothing opened, rather than doing nothing.
TEST(Help, WithoutAUsableAddressTheUserIsTold) {
  shell_test::FakeCollaborators others;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  struct Case {
    const char* address;  // nullptr: not set
    const char* told;
  };
  const Case cases[] = {{nullptr, "未设置帮助文档地址，请联系会议管理员"},
                        {"ftp://help.example/guide.pdf", "帮助文档地址无效，请联系会议管理员"},
                        {"guide.pdf", "帮助文档地址无效，请联系会议管理员"}};
  for (const Case& c : cases) {
    others.alerts.clear();
    if (c.address == nullptr) {
      defaults.removeObjectForKey(QString::fromLatin1(QVAppDelegate::kHelpAddressKey));
    } else {
      defaults.setObject(QString::fromLatin1(c.address), QString::fromLatin1(QVAppDelegate::kHelpAddressKey));
    }
    QVAppDelegate::shared()->showHelp();
    ASSERT_EQ(others.alerts.size(), 1) << (c.address ? c.address : "unset");
    EXPECT_EQ(others.alerts[0], (QStringList{"温馨提示", QString::fromUtf8(c.told), "确定"}));
  }
  defaults.removeObjectForKey(QString::fromLatin1(QVAppDelegate::kHelpAddressKey));
}

QString b64(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

QByteArray waitForFile(const QString& path) {
  QByteArray bytes;
  const bool ended = corvane_test::spinUntil([&] {
    QFile f(path);
    bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return bytes.endsWith("END\n");
  });
  return ended ? bytes : QByteArray();
}

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(QVCachesDirectoryPath() + "/Peltrix").removeRecursively();
    program = dir.path() + "/fake-updater";
    out = dir.path() + "/seen.txt";
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // It records its environment and the property list beside it.
    f.write(("#!/bin/sh\nenv | sort > " + out + ".part\necho \"FOLDER=$(pwd -P)\" >> " + out + ".part\necho PLIST >> " + out + ".part\n" +
             "cat \"$(dirname \"$0\")/PeltrixUpdater.plist\" >> " + out + ".part\necho END >> " + out +
             ".part\nmv " + out + ".part " + out + "\n")
                .toUtf8());
    f.close();
    // As an installed program is: everyone may read and run it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    platform::UserDefaults::standardUserDefaults().setObject(program, QVApplicationUpdater::kProgramPathKey);
  }
  void TearDown() override { shell_test::clearDefaults({QVApplicationUpdater::kProgramPathKey}); }
  QTemporaryDir dir;
  QString program, out;
  shell_test::FakeCollaborators others;
  QVApplicationUpdater* updater = QVApplicationUpdater::sharedInstance();
};

TEST_F(Updater, TheCopyStartsWithTheListAsItsEnvironmentAndTheApplicationQuits) {
  const QString folder = QVCachesDirectoryPath() + "/Peltrix/Update";
  QDir().mkpath(folder);
  QVPropertyList::writeDictionary({{"channel", b64("beta")}, {"launchCode", b64("old")}}, folder + "/PeltrixUpdater.plist");
  QFile stale(folder + "/PeltrixUpdater");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("stale copy");
  stale.close();

  // The meeting being joined goes along, its meeting code as the link's user code, and the range
  // that asked for the update.
  updater->setLaunchLink("kavrin://6170693d", "8899");
  updater->setVersionRange("4.5,4.9");
  // What the user started the program with, and what must not reach a newly installed program.
  const std::pair<const char*, const char*> set[] = {
      {"LC_PAPER", "de_DE.UTF-8"},      {"QT_SCALE_FACTOR", "2"},     {"LD_PRELOAD", "/nonexistent/libold.so"},
      {"LD_LIBRARY_PATH", "/old/lib"}, {"PELTRIX_UPDATE_REFUSED", "x"}, {"launchCode", "the user's own"}};
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  for (const auto& [name, value] : set) qputenv(name, value);
  updater->OnUpgradeNotify("https://downloads.test/Peltrix-4.4.zip");
  for (const auto& [name, value] : set) qunsetenv(name);
  if (!scale.isNull()) qputenv("QT_SCALE_FACTOR", scale);
  updater->setLaunchLink({});
  updater->setVersionRange({});
  EXPECT_EQ(others.terminates, 1);
  EXPECT_TRUE(others.alerts.isEmpty());
  // The copy is the configured program again, its user's alone.
  QFile copy(folder + "/PeltrixUpdater");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copy.readAll().startsWith("#!/bin/sh"));
  struct stat mode{};
  ASSERT_EQ(stat(QFile::encodeName(copy.fileName()).constData(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 07777, 0700u);

  const QString seen = QString::fromUtf8(waitForFile(out));
  ASSERT_FALSE(seen.isEmpty());
  const QString env = seen.section("PLIST\n", 0, 0);
  const QStringList expected = {"bundleName=" + b64("Peltrix.app"), "channel=" + b64("beta"),
                                "downloadUrl=" + b64("https://downloads.test/Peltrix-4.4.zip"),
                                "launchCode=" + b64("kavrin://6170693d-38383939"),
                                "productPath=" + b64(QCoreApplication::applicationFilePath()),
                                "updaterFolder=" + b64(folder), "versionRange=" + b64("4.5,4.9")};
  const QStringList lines = env.split('\n');
  for (const QString& line : expected) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
  // The user's environment comes along: settings, data and scale stay the same after the update.
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORM"}) {
    ASSERT_TRUE(qEnvironmentVariableIsSet(name)) << name;
    EXPECT_TRUE(lines.contains(QString::fromLatin1(name) + "=" + qEnvironmentVariable(name))) << name;
  }
  EXPECT_TRUE(lines.contains("LC_PAPER=de_DE.UTF-8"));
  EXPECT_TRUE(lines.contains("QT_SCALE_FACTOR=2"));
  // Not what would load old code into the new program, nor an earlier update's outcome.
  for (const char* name : {"LD_PRELOAD=", "LD_LIBRARY_PATH=", "PELTRIX_UPDATE_REFUSED="}) EXPECT_FALSE(env.contains(name)) << name;
  // It runs from the home folder, never from a folder of the bundle it replaces.
  EXPECT_TRUE(lines.contains("FOLDER=" + QDir(qEnvironmentVariable("HOME")).canonicalPath()));
  const std::optional<QVariantMap> list = QVPropertyList::dictionaryWithData(seen.section("PLIST\n", 1).section("END\n", 0, 0).toUtf8());
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->value("launchCode").toString(), b64("kavrin://6170693d-38383939"));
  EXPECT_EQ(list->value("channel").toString(), b64("beta"));
  EXPECT_EQ(list->value("versionRange").toString(), b64("4.5,4.9"));
  EXPECT_EQ(list->size(), 7);
}

TEST_F(Updater, TheLaunchLinkTakesTheUserCodeOnlyWhenItHasNone) {
  const struct {
    const char *link, *code, *kept;
  } cases[] = {
      {"kavrin://6170693d", "8899", "kavrin://6170693d-38383939"},
      {"kavrin://6170693d-31", "8899", "kavrin://6170693d-31"},
      {"6170693d", "", "6170693d"},
      {"", "8899", ""},
  };
  for (const auto& c : cases) {
    updater->setLaunchLink(c.link, c.code);
    EXPECT_EQ(updater->launchLink(), c.kept) << c.link;
  }
  updater->setLaunchLink({});
}

TEST_F(Updater, NothingHappensWithoutAUrlAndAMissingProgramOrARefusedStartIsShown) {
  updater->OnUpgradeNotify("");
  EXPECT_FALSE(QFileInfo::exists(QVCachesDirectoryPath() + "/Peltrix/Update"));
  EXPECT_TRUE(others.alerts.isEmpty());
  const QStringList failed = {"温馨提示", "版本更新失败，请到网站手动下载更新程序", "确定"};
  platform::UserDefaults::standardUserDefaults().setObject(dir.path() + "/missing", QVApplicationUpdater::kProgramPathKey);
  updater->OnUpgradeNotify("https://downloads.test/x.zip");
  EXPECT_EQ(others.terminates, 0);
  EXPECT_EQ(others.alerts, (QList<QStringList>{failed}));
  platform::UserDefaults::standardUserDefaults().setObject(program, QVApplicationUpdater::kProgramPathKey);
  updater->setStarter([](const QString&, const QStringList&, const QStringList&) { return false; });
  updater->OnUpgradeNotify("https://downloads.test/x.zip");
  updater->setStarter(nullptr);
  EXPECT_EQ(others.terminates, 0);
  EXPECT_EQ(others.alerts, (QList<QStringList>{failed, failed}));
  EXPECT_EQ(updater->launchUpdaterAppTaskWithPath(QString(), {}, {}), -1);
  EXPECT_EQ(updater->launchUpdaterAppTaskWithPath(dir.path() + "/none", {}, {}), -2);
}

TEST(ApplicationConfig, SwitchesMigrationResetsAndFont) {
  shell_test::FakeCollaborators others;
  const QStringList switches = {"save.msg.notif.user.system", "save.msg.notif.user.handup",
                                "save.msg.notif.chat.public", "save.msg.notif.chat.private"};
  shell_test::clearDefaults(switches + QStringList{"ServerIP", "ServerPort"});
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  QVApplicationConfig* config = QVApplicationConfig::sharedInstance();
  config->initlizeAllUserDefaultsConfigForKeyValues();
  for (const QString& key : switches) EXPECT_EQ(d.stringForKey(key), "1") << key.toStdString();
  EXPECT_FALSE(d.objectForKey("ServerIP").isValid());
  EXPECT_FALSE(d.objectForKey("ServerPort").isValid());

  d.setObject("0", "save.msg.notif.chat.public");
  d.setInteger(1, "save.msg.notif.chat.private");
  d.setObject("other.host", "ServerIP");
  d.setObject("80", "ServerPort");
  config->initlizeAllUserDefaultsConfigForKeyValues();
  EXPECT_EQ(d.stringForKey("save.msg.notif.chat.public"), "0");
  EXPECT_FALSE(config->isNotifChatPublic());
  EXPECT_TRUE(config->isNotifChatPrivate());
  EXPECT_EQ(d.stringForKey("ServerIP"), "other.host");
  EXPECT_EQ(d.stringForKey("ServerPort"), "80");
  d.setObject(QVApplicationConfig::oldDefaultServerHost(), "ServerIP");
  config->initlizeAllUserDefaultsConfigForKeyValues();
  EXPECT_EQ(d.stringForKey("ServerIP"), QVApplicationConfig::defaultServerHost());
  EXPECT_EQ(d.stringForKey("ServerPort"), "443");
  d.setObject(QVariantList{1}, "save.msg.notif.user.system");
  EXPECT_FALSE(config->isNotifUserSystem());

  config->cleanAllSessivoInfoWhenLogin();
  EXPECT_EQ(d.stringForKey("save.doc.pageScale.value"), "10");
  EXPECT_EQ(d.stringForKey("save.doc.annoBrush.lineSize"), "6");
  EXPECT_EQ(d.stringForKey("save.doc.annoText.fontSize"), "12");
  EXPECT_EQ(d.stringForKey("save.doc.annoRect.lineColor"), "0");

  for (double size : {0.0, -3.0, std::nan("")}) EXPECT_EQ(config->chatInputFontOfSize(size).pointSizeF(), 12.0);
  const QFont font = config->chatInputFontOfSize(14);
  EXPECT_EQ(font.pointSizeF(), 14.0);
  EXPECT_EQ(font.family(), "Helvetica");
  EXPECT_FALSE(font.bold());
  EXPECT_FALSE(font.italic());
}

TEST(StartAtLogin, OneAutostartEntryMatchedByItsProgram) {
  QTemporaryDir dir;
  const QString app = dir.path() + "/Pel trix";
  QFile(app).open(QIODevice::WriteOnly);
  const QUrl url = QUrl::fromLocalFile(app);
  QFile::remove(QVAppStartAtLogin::loginItemPath());
  EXPECT_FALSE(QVAppStartAtLogin::isAppStartAtLogin(url));
  EXPECT_EQ(QVAppStartAtLogin::setAppStartAtLogin(QUrl(), true), -1);
  EXPECT_FALSE(QFileInfo::exists(QVAppStartAtLogin::loginItemPath()));
  EXPECT_EQ(QVAppStartAtLogin::setAppStartAtLogin(url, true), 0);
  EXPECT_EQ(QVAppStartAtLogin::setAppStartAtLogin(url, true), 0);
  EXPECT_TRUE(QVAppStartAtLogin::isAppStartAtLogin(url));
  EXPECT_EQ(QVAppStartAtLogin::loginItemPath(), peltrix_test::temporaryHome() + "/.config/autostart/peltrix.desktop");
  EXPECT_FALSE(QVAppStartAtLogin::isAppStartAtLogin(QUrl::fromLocalFile(dir.path() + "/other")));
  // A target that is gone never matches.
  QFile::rename(app, app + ".moved");
  EXPECT_FALSE(QVAppStartAtLogin::isAppStartAtLogin(url));
  QFile::rename(app + ".moved", app);
  QVAppStartAtLogin::setStartAtLogin(url, false);
  EXPECT_FALSE(QFileInfo::exists(QVAppStartAtLogin::loginItemPath()));
  QVAppStartAtLogin::setStartAtLogin(url, false);  // absent: nothing changes
  EXPECT_EQ(QVAppStartAtLogin::execProgram("\"/a b/c\\\"d\" %u"), "/a b/c\"d");
  EXPECT_EQ(QVAppStartAtLogin::execProgram("/usr/bin/peltrix --x"), "/usr/bin/peltrix");
}

}  // namespace
