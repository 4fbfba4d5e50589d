// The program's files are its user's alone: new ones under the process's mask, earlier ones
// (left readable to all) tightened, the settings file kept so across its rewrites.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/platform/foundation/private_files.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

// lstat() reads the entry itself, so a symbolic link answers with its own mode and not its
// target's. A path that cannot be read gives 0, which matches none of the modes expected here.
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The mode is set by chmod() after the write, because the mode a file gets at creation is cut down
// by the process's mask.
void writeFile(const QString& path, mode_t mode, const QByteArray& text = "x") {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(PrivateFiles, EarlierFilesAreTightenedAndLinksNotFollowed) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/Peltrix";
  ASSERT_TRUE(QDir().mkpath(root + "/Diagnosis/old"));
  // mkpath() leaves the folders with whatever the mask allows, so each is opened to 0755 to give
  // the tightening something to change.
  for (const QString& folder : {root, root + "/Diagnosis", root + "/Diagnosis/old"}) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  }
  writeFile(root + "/Diagnosis/app-1.log", 0644);
  writeFile(root + "/Diagnosis/old/diagnose.zip", 0666);
  const QString outside = dir.path() + "/outside.txt";
  writeFile(outside, 0644);
  // chmod() follows links, so a walk that treated this entry like a file would turn outside.txt
  // from 0644 to 0600.
  ASSERT_TRUE(QFile::link(outside, root + "/Diagnosis/link"));

  EXPECT_TRUE(platform::makeTreePrivate(root));
  for (const QString& folder : {root, root + "/Diagnosis", root + "/Diagnosis/old"}) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
  }
  EXPECT_EQ(modeOf(root + "/Diagnosis/app-1.log"), 0600u);
  EXPECT_EQ(modeOf(root + "/Diagnosis/old/diagnose.zip"), 0600u);
  EXPECT_EQ(modeOf(outside), 0644u);  // reached only through a link

  EXPECT_TRUE(platform::makePrivateFolder(dir.path() + "/new/deeper"));
  EXPECT_EQ(modeOf(dir.path() + "/new/deeper"), 0700u);
  // A missing file has nothing to tighten and counts as success, while an empty folder path is a
  // failure.
  EXPECT_TRUE(platform::makePrivate(dir.path() + "/missing"));
  EXPECT_FALSE(platform::makePrivateFolder(QString()));
}

TEST(PrivateFiles, NewFilesAndFoldersAreTheUsersAlone) {
  // Starting from 022 makes sure the private modes come from keepNewFilesPrivate(): under 022 the
  // folder would be 0755 and the file 0644.
  const mode_t before = ::umask(022);
  platform::keepNewFilesPrivate();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/logs"));
  QFile file(dir.path() + "/logs/app.log");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(modeOf(dir.path() + "/logs"), 0700u);
  EXPECT_EQ(modeOf(dir.path() + "/logs/app.log"), 0600u);
  ::umask(before);
}

TEST(PrivateFiles, TheSettingsFileStaysPrivateAcrossItsRewrites) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/Peltrix.conf";
  // Opening a store by path leaves the mode alone, so the 0600 below comes from synchronize().
  writeFile(path, 0644, "[General]\nServerPort=443\n");
  platform::UserDefaults defaults(path);
  defaults.setObject(QStringLiteral("meet.example.org"), QStringLiteral("ServerIP"));
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(modeOf(path), 0600u);
}

}  // namespace
