/*
 * Runs the credential stores against three backings: plain memory, a session bus that does not
 * exist, and a real keyring. The keyring case has two roles: the outer run starts this program
 * again under a private session bus, and an environment variable tells the inner run to do the
 * storing. Both Secret Service cases use distinctive secret texts, so that a search of the
 * temporary home's files can show whether one was written in the clear.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <cstdlib>

#include "app/platform/services/credential_store.h"
#include "tests/support/qt/log_lines.h"
#include "tests/support/qt/pinned_environment.h"

namespace {

const QString kEntry = QStringLiteral("testLoginPassword");

// Whether any file under `root` holds `needle` (the whole tree, as grep -r would see it).
QStringList filesHolding(const QString& root, const QByteArray& needle) {
  QStringList found;
  // Without Hidden, dot files and dot directories would be passed over, and settings and keyrings
  // often live there.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
  }
  return found;
}

// Stops at the first program that is not on the search path and names it in missing, which stays
// untouched when all are found.
bool requirePrograms(const QStringList& programs, QString* missing) {
  for (const QString& program : programs) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      *missing = program;
      return false;
    }
  }
  return true;
}

TEST(CredentialStore, MemoryStoreAndTheSharedSlot) {
  auto memory = std::make_shared<platform::MemoryCredentialStore>();
  EXPECT_EQ(memory->secret(kEntry), std::nullopt);
  EXPECT_TRUE(memory->setSecret(kEntry, QStringLiteral("")));
  EXPECT_EQ(memory->secret(kEntry), QStringLiteral(""));  // an empty secret is a secret
  EXPECT_TRUE(memory->setSecret(kEntry, QStringLiteral("s3cret")));
  EXPECT_EQ(memory->secret(kEntry), QStringLiteral("s3cret"));
  EXPECT_EQ(memory->secret(QStringLiteral("loginPassword")), std::nullopt);
  EXPECT_TRUE(memory->removeSecret(kEntry));
  // Still true the second time: the answer means that no entry is left, not that one was removed.
  EXPECT_TRUE(memory->removeSecret(kEntry));
  EXPECT_EQ(memory->secret(kEntry), std::nullopt);

  platform::CredentialStore::setShared(memory);
  EXPECT_EQ(&platform::CredentialStore::shared(), memory.get());
  // Also keeps the test's memory store from staying in the shared slot for later cases.
  platform::CredentialStore::setShared(nullptr);
  EXPECT_NE(dynamic_cast<platform::SecretServiceCredentialStore*>(&platform::CredentialStore::shared()), nullptr);
}

// No session bus at all: the entries live in memory, one warning says so, no file holds them.
TEST(CredentialStore, WithoutASecretServiceEntriesStayInMemoryOnly) {
  // A variable that is not set gives a null array, a set but empty one does not; the restore at
  // the end relies on the difference.
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::tempPath().toUtf8() + "/peltrix-no-such-bus");
  // Collecting starts before the store exists, so its first warning cannot be missed.
  peltrix_test::LogLines log;
  {
    // The inner block destroys the store before the log and the files are examined, so anything
    // done on destruction is covered too.
    platform::SecretServiceCredentialStore store(QStringLiteral("Peltrix"), 5000);
    EXPECT_TRUE(store.setSecret(kEntry, QStringLiteral("no-bus-secret-81723")));
    EXPECT_TRUE(store.inMemory());
    EXPECT_EQ(store.secret(kEntry), QStringLiteral("no-bus-secret-81723"));
    EXPECT_TRUE(store.setSecret(QStringLiteral("loginPassword"), QStringLiteral("other")));
    EXPECT_TRUE(store.removeSecret(kEntry));
    EXPECT_EQ(store.secret(kEntry), std::nullopt);
    EXPECT_EQ(store.secret(QStringLiteral("loginPassword")), QStringLiteral("other"));
    // Stored again after the removal, so the search below looks for a secret the store held until
    // its end.
    EXPECT_TRUE(store.setSecret(kEntry, QStringLiteral("no-bus-secret-81723")));
  }
  const QStringList lines = log.lines().filter(QStringLiteral("credential store"));
  // Many calls were made above, yet only the first may warn. The assertion ends the case on an
  // empty list, before lines[0] is read.
  ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("credential store: no secret service (")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("); entries stay in this process's memory")));
  EXPECT_EQ(filesHolding(peltrix_test::temporaryHome(), "no-bus-secret-81723"), QStringList());
  if (saved.isNull()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
  }
}

QString secretTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("secret-tool"), arguments);
  tool.waitForFinished(30000);
  return QString::fromUtf8(tool.readAllStandardOutput());
}

QString lookUp() {
  // The entry is found by the attributes server and user, which hold the store's service and the
  // entry's name.
  return secretTool({QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Peltrix"),
                     QStringLiteral("user"), kEntry});
}

// The real Secret Service: a session bus of its own with an unlocked gnome-keyring, in which a
// second run of this program runs the case again (the keyring keeps its files under this run's
// temporary home, where the secret must not appear in the clear).
TEST(CredentialStore, TheSecretServiceKeepsTheEntry) {
  if (!qEnvironmentVariableIsSet("PELTRIX_CREDENTIALS_BUS")) {
    QString missing;
    if (!requirePrograms({QStringLiteral("dbus-run-session"), QStringLiteral("gnome-keyring-daemon"),
                          QStringLiteral("secret-tool")},
                         &missing)) {
      // With this variable set, a missing program fails the case instead of skipping it.
      if (std::getenv("CORVANE_REQUIRE_PEERS") != nullptr) FAIL() << "missing " << missing.toStdString();
      GTEST_SKIP() << "missing " << missing.toStdString();
    }
    // The eval takes over the variables that the daemon prints, so the second run can find it.
    // "$0" is the argument after the script, this program's own path, and exec makes the test's
    // exit code the shell's.
    const QString script = QStringLiteral(
        "eval \"$(printf keyring-pw | gnome-keyring-daemon --unlock --components=secrets)\" || exit 97; "
        "PELTRIX_CREDENTIALS_BUS=1 exec \"$0\" --gtest_filter=CredentialStore.TheSecretServiceKeepsTheEntry");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a run whose case was skipped, or whose filter matched nothing,
    // ends with 0 as well.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // Searched after the private bus session has ended, when the keyring has had its chance to
    // write its files.
    EXPECT_EQ(filesHolding(peltrix_test::temporaryHome(), "keyring-secret-55071"), QStringList());
    return;
  }
  ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
  peltrix_test::LogLines log;
  // The default service name must match the one lookUp asks for.
  platform::SecretServiceCredentialStore store;
  EXPECT_EQ(store.secret(kEntry), std::nullopt);
  ASSERT_TRUE(store.setSecret(kEntry, QStringLiteral("keyring-secret-55071")));
  // setSecret answers true after a fallback as well, so only this shows that the real service took
  // the entry.
  EXPECT_FALSE(store.inMemory()) << log.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(store.secret(kEntry), QStringLiteral("keyring-secret-55071"));
  // Another client of the service finds it under the service name and the entry's name.
  EXPECT_EQ(lookUp(), QStringLiteral("keyring-secret-55071"));
  // A new store has no entries in its own memory, so the value must come from the service.
  EXPECT_EQ(platform::SecretServiceCredentialStore().secret(kEntry), QStringLiteral("keyring-secret-55071"));
  EXPECT_TRUE(store.removeSecret(kEntry));
  EXPECT_EQ(store.secret(kEntry), std::nullopt);
  // The entry must be gone for other clients too; a lookup without a match prints nothing.
  EXPECT_EQ(lookUp(), QString());
  EXPECT_TRUE(log.lines().filter(QStringLiteral("credential store")).isEmpty());
}

}  // namespace
