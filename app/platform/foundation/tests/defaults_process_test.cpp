/*
 * Exercises the NSString-style readings of text, the user defaults with their file on disk, and
 * the parsing and description of the operating system's version. The parsers run over tables of
 * fixed inputs. The defaults test writes a real file under the temporary home, and the last checks
 * of each process test read the system the test runs on.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <limits>

#include "app/platform/foundation/process_info.h"
#include "app/platform/foundation/string_values.h"
#include "app/platform/foundation/user_defaults.h"
#include "tests/support/qt/pinned_environment.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::OperatingSystemVersion;
using platform::ProcessInfo;

TEST(PlatformStringValues, ReadTextAsNSStringDoes) {
  struct Case { const char* text; qint64 integer; double number; bool truth; };
  // Each reading stops where its own grammar ends: "2.5e3x" is 2 as an integer, which stops at the
  // dot, but 2500 as a double, which takes the exponent too. Twenty nines exceed 64 bits, so the
  // integer saturates while the double rounds to 1e20.
  const Case cases[] = {
      {"42", 42, 42, true},          {"  -7abc", -7, -7, true}, {"abc", 0, 0, false},
      {"YES", 0, 0, true},           {"no", 0, 0, false},        {"true", 0, 0, true},
      {"0", 0, 0, false},            {"007", 7, 7, true},        {"2.5e3x", 2, 2500, true},
      {"99999999999999999999", std::numeric_limits<qint64>::max(), 1e20, true}, {"", 0, 0, false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(platform::stringLongLongValue(text), c.integer) << c.text;
    EXPECT_DOUBLE_EQ(platform::stringDoubleValue(text), c.number) << c.text;
    EXPECT_EQ(platform::stringBoolValue(text), c.truth) << c.text;
  }
}

TEST(PlatformUserDefaults, StoresTextInTheUsersConfigFolderAndReadsItBack) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.filePath(), peltrix_test::temporaryHome() + "/.config/Peltrix/Peltrix.conf");
  defaults.setBool(true, "save.video.mirror");
  defaults.setInteger(320, "save.video.width");
  defaults.setObject(QStringLiteral("10.0.0.1"), "ServerIP");
  defaults.setObject(QVariantMap{{"a", 1}}, "map");
  defaults.registerDefaults({{"max.video.width", 1280}, {"save.video.width", 1}});
  EXPECT_TRUE(defaults.boolForKey("save.video.mirror"));
  EXPECT_EQ(defaults.integerForKey("save.video.width"), 320);  // the stored value beats the default
  EXPECT_EQ(defaults.integerForKey("max.video.width"), 1280);
  // The stored text is read as a number up to its first dot, which gives 10.
  EXPECT_EQ(defaults.integerForKey("ServerIP"), 10);
  EXPECT_FALSE(defaults.boolForKey("missing"));
  // A null and an empty QString compare equal, so this accepts either.
  EXPECT_EQ(defaults.stringForKey("missing"), QString());
  EXPECT_EQ(defaults.dictionaryForKey("map").value("a").toInt(), 1);
  // The file is opened directly below, so the values must have been written out by then.
  ASSERT_TRUE(defaults.synchronize());
  QFile file(defaults.filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_NE(text.indexOf("ServerIP=10.0.0.1"), -1) << text.constData();
  EXPECT_NE(text.indexOf("save.video.width=320"), -1) << text.constData();
  // ServerIP has no registered default, so once the stored value is gone there is nothing to fall
  // back on and the variant is invalid.
  defaults.removeObjectForKey("ServerIP");
  EXPECT_FALSE(defaults.objectForKey("ServerIP").isValid());
}

TEST(PlatformProcessInfo, VersionFromOsReleaseRefinedByDebianVersion) {
  struct Case { const char* os_release; const char* debian; OperatingSystemVersion want; };
  // VERSION_ID decides the major version, and the Debian text adds a minor number only when its
  // own major agrees: 12 with 12.5 gives 12.5.0. A code name holds no number and changes nothing.
  // Without VERSION_ID the result is all zeros, even beside 12.5.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12.5\n", {12, 5, 0}},
      {"VERSION_ID=\"12\"\n", "", {12, 0, 0}},
      {"VERSION_ID=\"12\"\n", "bookworm/sid\n", {12, 0, 0}},
      {"VERSION_ID=22.04\n", "", {22, 4, 0}},
      {"VERSION_ID=\"12\"\n", "11.9", {12, 0, 0}},  // another release's file refines nothing
      {"NAME=x\n", "12.5", {0, 0, 0}},
      {"", "", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessInfo::parseOperatingSystemVersion(c.os_release, c.debian), c.want) << c.os_release << c.debian;
  }
  // Every system this runs on has a major version of 9 or more.
  EXPECT_GE(ProcessInfo::operatingSystemVersion().majorVersion, 9);
  EXPECT_TRUE(ProcessInfo::isOperatingSystemAtLeastVersion({9, 0, 0}));
  EXPECT_FALSE(ProcessInfo::isOperatingSystemAtLeastVersion({1000, 0, 0}));
}

TEST(PlatformProcessInfo, TheSystemIsDescribedAsThisLinuxWithItsKernel) {
  struct Case { const char* os_release; OperatingSystemVersion version; const char* name; const char* release; const char* want; };
  // PRETTY_NAME wins over NAME, and with neither the kernel's name stands in and the zero version
  // is left out, which gives "Linux, Linux 6.1.0". An empty kernel name and release drop the whole
  // tail, comma included.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", {12, 11, 0}, "Linux", "6.1.0-18-amd64",
       "Debian GNU/Linux 12 (bookworm) 12.11.0, Linux 6.1.0-18-amd64"},
      {"NAME=Fedora\n", {40, 0, 0}, "Linux", "6.8.5", "Fedora 40.0.0, Linux 6.8.5"},
      {"", {0, 0, 0}, "Linux", "6.1.0", "Linux, Linux 6.1.0"},
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", {12, 0, 0}, "", "", "Debian GNU/Linux 12 (bookworm) 12.0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessInfo::describeOperatingSystem(c.os_release, c.version, c.name, c.release), QString::fromUtf8(c.want));
  }
  EXPECT_TRUE(ProcessInfo::operatingSystemVersionString().contains(QStringLiteral(", Linux ")));
}

}  // namespace
