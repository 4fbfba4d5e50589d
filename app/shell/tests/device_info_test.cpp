// The machine queries held against the system's own programs: uname for the machine type and
// the description's host and kernel parts, /etc/os-release for the system's version.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include "app/shell/qv_device_info.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

TEST(QVDeviceInfoTest, TheMachineAndItsDescriptionAreWhatUnameSays) {
  const QString machine = run(QStringLiteral("uname"), {QStringLiteral("-m")});
  ASSERT_FALSE(machine.isEmpty());
  EXPECT_EQ(QVDeviceInfo::currentMachineString(), machine);
  const QString host = run(QStringLiteral("uname"), {QStringLiteral("-n")});
  const QString tail = QVDeviceInfo::hostPart(host) + run(QStringLiteral("uname"), {QStringLiteral("-s")}) + ' ' +
                       run(QStringLiteral("uname"), {QStringLiteral("-r")}) + ' ';
  const QString description = QVDeviceInfo::currentMachineDescription(QStringLiteral("ignored"));
  EXPECT_TRUE(description.endsWith(' ' + tail)) << description.toStdString();
}

TEST(QVDeviceInfoTest, TheHostLosesALocalSuffixOnlyAfterSixCharacters) {
  struct Case {
    const char* host;
    const char* part;
  };
  for (const Case& c : {Case{"", ""}, Case{"box.local", "box "}, Case{".local", ".local "}, Case{"desk", "desk "},
                        Case{"a.localx", "a.localx "}})
    EXPECT_EQ(QVDeviceInfo::hostPart(QString::fromLatin1(c.host)), QString::fromLatin1(c.part)) << c.host;
}

TEST(QVDeviceInfoTest, TheSystemVersionIsTheOneOsReleaseNames) {
  QFile f(QStringLiteral("/etc/os-release"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QRegularExpression id(QStringLiteral("^VERSION_ID=\"?(\\d+)"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = id.match(QString::fromUtf8(f.readAll()));
  if (!match.hasMatch()) GTEST_SKIP() << "no VERSION_ID on this system";
  EXPECT_EQ(QVDeviceInfo::operatingSystemVersion().majorVersion, match.captured(1).toLongLong());
}

}  // namespace
