/*
 * Checks how the updater starts: where its parameters come from, which of them it refuses, what it
 * clears up first, and how two copies share one folder. Parameters reach it as Base64 text, either
 * in environment variables or in a plist in the updater folder, and the variables win. Most tests
 * drive one delegate inside the test process, with its alert and terminate hooks replaced by
 * recorders. The last two fixture tests run the built updater as a child process, which competes
 * for the lock that the test holds. The environment belongs to the whole process, so these
 * variables are cleared before and after each fixture test.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QProcess>

#include "app/shell/qv_application_updater.h"
#include "app/platform/appkit/window.h"
#include "app/util/property_list.h"
#include "updater/install/bundle_swap.h"
#include "updater/tests/updater_fixture.h"
#include "updater/updater_single_copy.h"

namespace {

// Each name serves as an environment variable and as a key of the plist. A parameter missing here
// would survive the clearing loops and leak into the next case.
const char* const kKeys[] = {"launchCode", "bundleName", "downloadUrl", "productPath", "updaterFolder", "versionRange"};

// Encodes a value as the updater expects it, UTF-8 first and then Base64: "4.6,4.7" becomes
// "NC42LDQuNw==". Base64 output is plain ASCII, so fromLatin1 loses nothing.
QString base64(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

class UpdaterStartTest : public ::testing::Test {
 protected:
  // Variables and plist go before applicationWillFinishLaunching, so the delegate cannot pick up
  // values left by another test.
  void SetUp() override {
    for (const char* key : kKeys) unsetenv(key);
    folder_ = UpdaterAppDelegate::getUpdaterFolder();
    QFile::remove(folder_ + "/PeltrixUpdater.plist");
    delegate_.applicationWillFinishLaunching();
    delegate_.redirectLog = nullptr;
    // Title and detail are joined with a bar so that a test can split them again with section('|',
    // 1).
    delegate_.runAlert = [this](const QString& message, const QString& informative) {
      alerts_.push_back(message + "|" + informative);
    };
    // Only counts, so the test process lives on after a refusal and can examine the delegate.
    delegate_.terminate = [this] { ++terminated_; };
    // Brings the view to its idle state, with start enabled and stop disabled.
    delegate_.updaterView()->stopButtonDidFailure();
  }
  void TearDown() override {
    for (const char* key : kKeys) unsetenv(key);
  }
  // Takes the value as it is, and callers encode it themselves; that is how the cases below can
  // pass malformed text.
  static void setEnv(const char* key, const QString& raw) { setenv(key, raw.toUtf8().constData(), 1); }

  QString folder_;
  UpdaterAppDelegate delegate_;
  std::vector<QString> alerts_;
  int terminated_ = 0;
};

// The choice is made for each key by itself: a variable replaces its own entry and leaves the
// list's other entries in force. A variable that cannot be decoded counts as absent.
TEST_F(UpdaterStartTest, TheEnvironmentWinsKeyByKeyOverTheShellsList) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // An empty optional means that the delegate's field must be unset, which is not the same as
    // holding an empty string.
    std::optional<QString> url, bundle, launch;
  };
  const QString listed = QStringLiteral("https://list.example/y.zip");
  const QString product = QStringLiteral("/opt/Peltrix.app");
  // Writes the list through the shell's own code, with an empty launch code that must read back as
  // unset. A failed ASSERT_TRUE leaves only this lambda, so the case itself would still go on.
  const auto shellList = [&] {
    ASSERT_TRUE(QVApplicationUpdater::sharedInstance()->writePlistFileInLibrary(listed, QString(""), product));
  };
  // Three cases spoil the address in different ways: no text, characters outside Base64, and valid
  // Base64 whose bytes FF FE are not UTF-8. Each must yield the listed address.
  const Case cases[] = {
      {"environment first", [&] { shellList(); setEnv("downloadUrl", base64("https://env.example/x.zip")); },
       QStringLiteral("https://env.example/x.zip"), QStringLiteral("Peltrix.app"), std::nullopt},
      {"empty variable", [&] { shellList(); setEnv("downloadUrl", ""); }, listed, QStringLiteral("Peltrix.app"),
       std::nullopt},
      {"bad Base64", [&] { shellList(); setEnv("downloadUrl", "%%%"); }, listed, QStringLiteral("Peltrix.app"),
       std::nullopt},
      {"bad UTF-8", [&] { shellList(); setEnv("downloadUrl", QString::fromLatin1(QByteArray("\xff\xfe").toBase64())); },
       listed, QStringLiteral("Peltrix.app"), std::nullopt},
      {"launch code from the environment", [&] { shellList(); setEnv("launchCode", base64("kavrin://x")); }, listed,
       QStringLiteral("Peltrix.app"), QStringLiteral("kavrin://x")},
      {"no list, no variable", [] {}, std::nullopt, QStringLiteral("Peltrix.app"), std::nullopt},
      {"a list without the bundle name",
       [&] {
         // Written by hand because the shell's writer includes a bundle name. The default name
         // applies only when there is no list at all; a list without the name leaves it unset.
         QVPropertyList::writeDictionary({{"downloadUrl", base64(listed)}}, folder_ + "/PeltrixUpdater.plist");
       },
       listed, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* key : kKeys) unsetenv(key);
    QFile::remove(folder_ + "/PeltrixUpdater.plist");
    c.arrange();
    // One delegate serves all the cases, so the reset must also drop old values: the launch code
    // of the fifth case has to be gone in the sixth.
    delegate_.applicationResetWithEnvironment();
    EXPECT_EQ(delegate_.download_url, c.url);
    EXPECT_EQ(delegate_.bundleName, c.bundle);
    EXPECT_EQ(delegate_.launchCode, c.launch);
    EXPECT_EQ(delegate_.updaterFolder, folder_);
    // Skipped where the address is not the listed one, and for the handmade list, which holds no
    // product path.
    if (c.bundle.has_value() && c.url == listed) EXPECT_EQ(delegate_.productPath, product);
  }
  // The range the shell handed over comes the same way.
  for (const char* key : kKeys) unsetenv(key);
  // The range is set before the list is written, then emptied on the shared instance before the
  // reset. It can therefore reach the delegate only through the file.
  QVApplicationUpdater::sharedInstance()->setVersionRange(QStringLiteral("4.5,4.9"));
  shellList();
  QVApplicationUpdater::sharedInstance()->setVersionRange({});
  delegate_.applicationResetWithEnvironment();
  EXPECT_EQ(delegate_.versionRange, QStringLiteral("4.5,4.9"));
  // The list on disk still says 4.5,4.9, so this shows the variable winning over it.
  setEnv("versionRange", base64("4.6,4.7"));
  delegate_.applicationResetWithEnvironment();
  EXPECT_EQ(delegate_.versionRange, QStringLiteral("4.6,4.7"));
}

// The folder has to be known before the list inside it can be found. An updaterFolder entry in
// that list is therefore ignored, while its address is used and the download's target lies in the
// folder from the environment.
TEST_F(UpdaterStartTest, TheFolderComesFromTheEnvironmentNeverFromTheList) {
  QTemporaryDir other;
  QVPropertyList::writeDictionary({{"downloadUrl", base64("https://other.example/o.zip")},
                                   {"updaterFolder", base64("/somewhere/else")}},
                                  other.path() + "/PeltrixUpdater.plist");
  setEnv("updaterFolder", base64(other.path()));
  delegate_.applicationResetWithEnvironment();
  EXPECT_EQ(delegate_.updaterFolder, other.path());
  EXPECT_EQ(delegate_.download_url, QStringLiteral("https://other.example/o.zip"));
  EXPECT_EQ(delegate_.defualtTargetFilePath(), other.path() + "/o.zip");
}

// The name becomes part of a path in the updater folder, so it must not lead out of it. Escapes
// are decoded before the last component is taken: "..%2F..%2Fevil.zip" gives "evil.zip". A bare
// ".." or an empty name becomes "update", the query is dropped, and in the last case the Chinese
// character, the space and the dollar sign vanish.
TEST_F(UpdaterStartTest, FileNamesFromTheAddressAreReduced) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/a/Peltrix-4.4.zip?x=1", "Peltrix-4.4.zip"}, {"https://h/%2e%2e", "update"},
      {"https://h/a/..%2F..%2Fevil.zip", "evil.zip"},     {"https://h/", "update"},
      {"https://h/a/%E6%9B%B4 new$.ZIP", "new.ZIP"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(UpdaterAppDelegate::targetFileNameWithUrl(url), name) << url;
}

TEST_F(UpdaterStartTest, RefusesToStartWithoutSoundParameters) {
  QTemporaryDir dir;
  const QString bundle = dir.path() + "/Peltrix.app";
  QDir().mkpath(bundle);
  // With its Info.plist this bundle is acceptable, so the http case can fail on its address alone.
  install_test::writeFile((bundle + "/Info.plist").toStdString(), "<plist/>");
  QDir().mkpath(dir.path() + "/bare/Peltrix.app");
  // Nothing is fetched from here: each case is refused before a request exists, as the null
  // requestOperation below confirms.
  const QString good = QStringLiteral("https://127.0.0.1:1/u.zip");
  struct Case {
    const char* name;
    QString url, product;
  } cases[] = {
      {"only the address", good, QString()},
      {"an http address", QStringLiteral("http://127.0.0.1:1/u.zip"), bundle},
      {"a product that is no bundle", good, dir.path()},
      {"a bundle folder without Info.plist", good, dir.path() + "/bare/Peltrix.app"},
      {"a product of another name", good, dir.path() + "/Other.app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The delegate and its recorders are reused, so the counts must start again for each case.
    alerts_.clear();
    terminated_ = 0;
    for (const char* key : kKeys) unsetenv(key);
    setEnv("downloadUrl", base64(c.url));
    // The first case needs the variable to be absent, not present and empty.
    if (!c.product.isEmpty()) setEnv("productPath", base64(c.product));
    delegate_.applicationDidFinishLaunching();
    ASSERT_EQ(alerts_.size(), 1u);
    const bool http = c.url.startsWith(QLatin1String("http:"));
    EXPECT_EQ(alerts_[0], http ? QStringLiteral("运行更新失败|更新地址不安全（不是 https）")
                               : QStringLiteral("运行更新失败|更新文件的环境变量出错"));
    // lastFailure keeps only the detail, without the alert's title.
    EXPECT_EQ(delegate_.lastFailure(), alerts_[0].section('|', 1));
    EXPECT_EQ(terminated_, 1);
    EXPECT_EQ(delegate_.requestOperation(), nullptr);
    EXPECT_TRUE(delegate_.updaterView()->window()->isVisible());
  }
}

TEST_F(UpdaterStartTest, StartUpClearsWhatAnEarlierRunLeft) {
  QTemporaryDir dir;
  const std::string product = dir.path().toStdString() + "/Peltrix.app";
  // A run that died between its renames, under a process id that no longer runs.
  const pid_t dead = fork();
  // _exit skips the exit handlers and buffered output that the child copied from the test process.
  if (dead == 0) _exit(0);
  // Reaping matters: until then the child is a zombie and its process id still exists.
  waitpid(dead, nullptr, 0);
  update_install::BundleSwap earlier(product, dead);
  // This is the state between the two renames: the old bundle is moved aside, the new one is still
  // in staging, and nothing stands at the product path.
  ASSERT_TRUE(install_test::run("mkdir -p '" + earlier.oldPath() + "' '" + earlier.stagingPath() + "' && echo old > '" +
                                earlier.oldPath() + "/marker'"));
  install_test::writeFile((folder_ + "/u.zip").toStdString(), "partial");
  install_test::writeFile((folder_ + "/u.zip.sig").toStdString(), "sig");
  QDir().mkpath(folder_ + "/Peltrix.app/bin");
  setEnv("downloadUrl", base64("https://127.0.0.1:1/u.zip"));
  setEnv("productPath", base64(QString::fromStdString(product)));
  // Leftovers are cleared and the old bundle put back even though this start is then refused.
  delegate_.applicationDidFinishLaunching();
  EXPECT_FALSE(QFileInfo::exists(folder_ + "/u.zip.sig"));
  EXPECT_FALSE(QFileInfo::exists(folder_ + "/Peltrix.app"));
  EXPECT_EQ(install_test::readFile(product + "/marker"), "old\n");
  // The -A option lists dot names too, so anything else left in the directory would show up here.
  EXPECT_EQ(install_test::output("ls -A '" + dir.path().toStdString() + "'"), "Peltrix.app\n");
  // No Info.plist in the restored tree: the start-up refuses it as a product.
  EXPECT_EQ(alerts_.size(), 1u);
}

TEST_F(UpdaterStartTest, ASecondCopyShowsTheFirstsWindowAndEnds) {
  QTemporaryDir runtime;
  // The child inherits this, so both copies use the same private runtime directory.
  setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  UpdaterSingleCopy first(folder_);
  int shown = 0;
  ASSERT_TRUE(first.acquire([&shown] { ++shown; }));
  UpdaterSingleCopy again(folder_);
  EXPECT_FALSE(again.acquire(nullptr));
  QProcess second;
  second.start(QStringLiteral(UPDATER_PROGRAM), {});
  ASSERT_TRUE(second.waitForStarted());
  // qWaitFor keeps this process's event loop running, so the first copy can answer while the child
  // runs. A blocking waitForFinished would not do that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(shown, 1);
}

// A copy on its way out (it has started the program, which may be the very one that asked for
// this update) holds the lock a while yet: the second waits for it, then does its own update, so
// that it never ends with nothing running and nothing said. Here its update is refused (no
// signature on the server), and the installed program starts, told why.
TEST_F(UpdaterStartTest, ASecondCopyWaitsForOneOnItsWayOut) {
  if (!updater_test::UpdateServer::shared().ready()) GTEST_SKIP() << "no nginx";
  QTemporaryDir runtime, dir;
  setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  const std::string product = dir.path().toStdString() + "/Peltrix.app";
  const std::string started = dir.path().toStdString() + "/started.env";
  ASSERT_TRUE(install_test::run("mkdir -p '" + product + "/bin' && printf '<plist/>' > '" + product + "/Info.plist'"));
  // The script writes to a .part file and renames it, so once the final name exists its content is
  // complete.
  install_test::writeFile(product + "/bin/Peltrix",
                          "#!/bin/sh\nenv > '" + started + ".part' && mv '" + started + ".part' '" + started + "'\n");
  ASSERT_TRUE(install_test::run("chmod 755 '" + product + "/bin/Peltrix'"));
  const std::string url = updater_test::UpdateServer::shared().url("unsigned-after-wait.zip");
  const struct {
    const char* name;
    bool answers;  // "ending" from a loop still running, or nothing from one that has ended
  } cases[] = {{"its loop has ended", false}, {"it says it is ending", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the previous case would otherwise look like a program started too early.
    std::remove(started.c_str());
    int held = -1;
    std::unique_ptr<UpdaterSingleCopy> first;
    if (c.answers) {
      first = std::make_unique<UpdaterSingleCopy>(folder_);
      // The second callback reports that this copy is ending, so the newcomer is told to wait
      // instead of having a window shown.
      ASSERT_TRUE(first->acquire(nullptr, [] { return true; }));
    } else {
      // Holds the bare lock with nobody to answer. O_CLOEXEC matters because an flock lasts as
      // long as any copy of its descriptor is open: one inherited by the child would keep the lock
      // after the close below.
      held = ::open((folder_ + "/PeltrixUpdater.lock").toUtf8().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    setEnv("downloadUrl", base64(QString::fromStdString(url)));
    setEnv("productPath", base64(QString::fromStdString(product)));
    setEnv("launchCode", base64("kavrin://meeting-3838"));
    QProcess second;
    second.start(QStringLiteral(UPDATER_PROGRAM), {});
    // The child received its environment at start(), so clearing it here affects only this
    // process.
    for (const char* key : kKeys) unsetenv(key);
    ASSERT_TRUE(second.waitForStarted());
    QByteArray said;
    const auto waiting = [&] {
      // Each read drains the pipe and the message may arrive in pieces, so the text is gathered.
      // An early exit also ends the wait, and the state check below then fails at once with that
      // output.
      said += second.readAllStandardError();
      return said.contains("waiting for the updater that is ending") || second.state() == QProcess::NotRunning;
    };
    ASSERT_TRUE(QTest::qWaitFor(waiting, 60000));
    EXPECT_EQ(second.state(), QProcess::Running) << said.toStdString();
    EXPECT_FALSE(install_test::run("test -e '" + started + "'"));
    // The first ends.
    first.reset();
    // Only one of the two holders exists in a case: reset() does nothing on an empty pointer, and
    // held stays -1 when the object has the lock.
    if (held >= 0) ::close(held);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 0);
    // The program is a separate process and may write its file after the updater has exited, hence
    // a second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return install_test::run("test -e '" + started + "'"); }, 20000));
    const std::string environment = install_test::readFile(started);
    EXPECT_NE(environment.find("PELTRIX_UPDATE_REFUSED=更新文件没有签名\n"), std::string::npos) << environment;
    // The code was handed over in Base64 and must reach the program decoded. The newline in the
    // pattern makes sure that nothing follows the value.
    EXPECT_NE(environment.find("launchCode=kavrin://meeting-3838\n"), std::string::npos);
  }
}

}  // namespace

namespace {

// CFBundleExecutable is read relative to the bundle folder. The program path comes back unchanged
// if there is no Info.plist, as in the first check, or if the plist names another file, as for
// bin/Other.
TEST(ShellHandOver, NamesTheBundleOnlyWhenItsInfoPlistNamesTheProgram) {
  QTemporaryDir dir;
  const QString bundle = dir.path() + "/Peltrix.app";
  QDir().mkpath(bundle + "/bin");
  const QString program = bundle + "/bin/Peltrix";
  install_test::writeFile(program.toStdString(), "");
  EXPECT_EQ(QVApplicationUpdater::bundlePathOfProgram(program), program);
  QVPropertyList::writeDictionary({{"CFBundleExecutable", "bin/Peltrix"}}, bundle + "/Info.plist");
  EXPECT_EQ(QVApplicationUpdater::bundlePathOfProgram(program), bundle);
  EXPECT_EQ(QVApplicationUpdater::bundlePathOfProgram(bundle + "/bin/Other"), bundle + "/bin/Other");
}

}  // namespace
