/*
 * Checks where the file helpers place their folders, what they answer when creating, finding or
 * removing items, and how they report sizes, times and identifiers. Folder checks work below a
 * temporary home, the others mostly in a fresh temporary directory. Two classes offer similar
 * calls with different answers: one says no if the item was already there, the other says yes as
 * long as something is there afterwards. Time checks use a fake clock, so the stamps are exact.
 */
#include "app/util/file_util.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "app/util/directory_paths.h"
#include "app/util/file_utility.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/pinned_environment.h"

namespace {

// A failed ASSERT returns from this helper only; the calling test carries on without the file.
void WriteFile(const QString& path, qint64 size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

TEST(FileUtil, FoldersLiveInTheTemporaryHomesXdgFolders) {
  const QString home = peltrix_test::temporaryHome();
  // Must stop the test here: with an empty home, the recursive removal below would work on a path
  // starting at the root.
  ASSERT_FALSE(home.isEmpty());
  EXPECT_EQ(QVHomeDirectoryPath(), home);
  EXPECT_EQ(QVLibraryDirectoryPath(), home + "/.local/share");
  EXPECT_EQ(QVCachesDirectoryPath(), home + "/.cache");
  EXPECT_EQ(QVDocumentDirectoryPath(), home + "/Documents");
  EXPECT_EQ(QVDownloadsDirectoryPath(), home + "/Downloads");
  EXPECT_EQ(QVTemporaryDirectoryPath(), QDir::tempPath());
  EXPECT_EQ(FileUtil::bundleName(), "Peltrix");

  const QString diagnosis = home + "/.local/share/Peltrix/Diagnosis";
  // Cleared first, so that a folder found afterwards was made by the call being checked.
  QDir(home + "/.local/share/Peltrix").removeRecursively();
  EXPECT_EQ(FileUtil::diagnosisBasePath(), diagnosis);
  EXPECT_TRUE(QFileInfo(diagnosis).isDir());
  // A marker file: asking for the folder again must not empty it.
  WriteFile(diagnosis + "/keep.log", 3);
  EXPECT_EQ(FileUtil::getDiagnosisRootFilePath(), diagnosis);
  EXPECT_TRUE(QFileInfo::exists(diagnosis + "/keep.log"));

  // Document data stays inside the application's own folder, never the user's Documents.
  EXPECT_EQ(FileUtil::getBaseDocumentDataFilePath(), home + "/.local/share/Peltrix/DocumentData");
  EXPECT_EQ(FileUtil::getDocumentDataFilePathWithID(42), home + "/.local/share/Peltrix/DocumentData/42");
  // The largest id must print as unsigned; read as a signed number it would give -1.
  EXPECT_EQ(FileUtil::getDocumentDataFilePathWithID(UINT64_MAX),
            home + "/.local/share/Peltrix/DocumentData/18446744073709551615");
  // The nested folder shows that removal takes the whole tree, and id 43 that it spares the
  // neighbours.
  QDir().mkpath(FileUtil::getDocumentDataFilePathWithID(42) + "/pages");
  QDir().mkpath(FileUtil::getDocumentDataFilePathWithID(43));
  // A decoy of the same name in the user's Documents, which has to survive the removal of all
  // document data.
  QDir().mkpath(home + "/Documents/DocumentData/7");
  FileUtil::removeDocumentDataWithID(42);
  EXPECT_FALSE(QFileInfo::exists(FileUtil::getDocumentDataFilePathWithID(42)));
  EXPECT_TRUE(QFileInfo::exists(FileUtil::getDocumentDataFilePathWithID(43)));
  FileUtil::removeAllDocumentData();
  EXPECT_FALSE(QFileInfo::exists(FileUtil::getBaseDocumentDataFilePath()));
  EXPECT_TRUE(QFileInfo::exists(home + "/Documents/DocumentData/7"));
  FileUtil::removeAllDocumentData();  // nothing there: no error

  ASSERT_TRUE(QVDiskTotalSizeNumber().isValid());
  EXPECT_GT(QVDiskTotalSize(), 0);
  // Other processes write to the same disk, so two readings of the free space can differ:
  // each reading is checked against the total instead of against the other.
  ASSERT_TRUE(QVDiskFreeSizeNumber().isValid());
  EXPECT_GT(QVDiskFreeSizeNumber().toLongLong(), 0);
  EXPECT_GE(QVDiskTotalSize(), QVDiskFreeSize());
}

TEST(FileUtil, HistoryLogsAreThePlainJsonAndLogFiles) {
  QTemporaryDir dir;
  // "c.LOG" shows that the ending is matched by case, and "log" that a bare name without a dot
  // does not count.
  for (const char* name : {"a.log", "b.json", "c.LOG", "d.txt", "log", ".hidden.log"}) WriteFile(dir.filePath(name), 1);
  // A folder is left out even when its name ends in .log.
  QDir(dir.path()).mkdir("e.log");
  QStringList logs = FileUtil::getAllHistoryLogInDir(dir.path());
  // Sorted because the test relies on no listing order; "." sorts before the letters, so the
  // hidden file comes first.
  logs.sort();
  EXPECT_EQ(logs, (QStringList{dir.filePath(".hidden.log"), dir.filePath("a.log"), dir.filePath("b.json")}));
  EXPECT_TRUE(FileUtil::getAllHistoryLogInDir(dir.filePath("missing")).isEmpty());
  EXPECT_TRUE(FileUtil::getAllHistoryLogInDir(QString()).isEmpty());
}

TEST(FileUtil, CreationAnswersOfBothClasses) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("f/g");
  const QString plain = dir.filePath("plain");
  WriteFile(plain, 1);
  // FileUtil: NO when something was there, YES when the item exists afterwards.
  EXPECT_TRUE(FileUtil::createDirectoryAtPath(folder));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_FALSE(FileUtil::createDirectoryAtPath(folder));
  EXPECT_FALSE(FileUtil::createDirectoryAtPath(plain));
  // The parent is a plain file, so nothing can be created below it.
  EXPECT_FALSE(FileUtil::createDirectoryAtPath(plain + "/below"));  // cannot be made: NO
  EXPECT_FALSE(FileUtil::createDirectoryAtPath(QString()));
  // QVFileUtility: YES whenever something is there afterwards.
  EXPECT_TRUE(QVFileUtility::createDirectoryAtPath(folder));
  EXPECT_TRUE(QVFileUtility::createDirectoryAtPath(plain));
  EXPECT_TRUE(QFileInfo(plain).isFile());
  EXPECT_TRUE(QVFileUtility::createDirectoryAtPath(dir.filePath("h/i/j")));
  EXPECT_FALSE(QVFileUtility::createDirectoryAtPath(plain + "/below"));
  EXPECT_FALSE(QVFileUtility::createDirectoryAtPath(QString()));

  const QString documents = QVDocumentDirectoryPath();
  QDir().mkpath(documents);
  // Removes any leftover, since the first creation answers yes only if the file was absent.
  QFile::remove(documents + "/new.txt");
  // A bare name is resolved against the documents folder, not the working directory.
  EXPECT_TRUE(FileUtil::createFileAtPath("new.txt"));
  EXPECT_TRUE(QFileInfo(documents + "/new.txt").isFile());
  EXPECT_EQ(QFileInfo(documents + "/new.txt").size(), 0);
  EXPECT_FALSE(FileUtil::createFileAtPath("new.txt"));
  EXPECT_FALSE(FileUtil::createFileAtPath("no/such/folder.txt"));  // the mend: not made, NO

  bool is_folder = false;
  EXPECT_TRUE(QVFileUtility::fileExistsAtPath(folder, &is_folder));
  EXPECT_TRUE(is_folder);
  EXPECT_TRUE(QVFileUtility::fileExistsAtPath(plain, &is_folder));
  EXPECT_FALSE(is_folder);
  // Set to true on purpose: a missing path must leave the caller's flag as it was.
  is_folder = true;
  EXPECT_FALSE(QVFileUtility::fileExistsAtPath(dir.filePath("none"), &is_folder));
  EXPECT_TRUE(is_folder);
  EXPECT_TRUE(QVFileUtility::fileExistsAtPath(plain, nullptr));
  EXPECT_FALSE(QVFileUtility::fileExistsAtPath(QString()));
  EXPECT_TRUE(FileUtil::isFileExisted(folder));
  EXPECT_TRUE(FileUtil::isFileDirectoryExisted(plain));
  EXPECT_FALSE(FileUtil::isFileExisted(dir.filePath("none")));

  // Removing what is not there counts as success, while an empty path is refused.
  EXPECT_TRUE(QVFileUtility::removeDirectoryAtPath(dir.filePath("none")));
  EXPECT_FALSE(QVFileUtility::removeDirectoryAtPath(QString()));
  EXPECT_TRUE(QVFileUtility::removeDirectoryAtPath(dir.filePath("f")));
  EXPECT_FALSE(QFileInfo::exists(folder));
  FileUtil::clearCachesWithFilePath(dir.filePath("h"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("h")));
  FileUtil::clearCachesWithFilePath(dir.filePath("none"));
}

TEST(FileUtil, SizesAndStamps) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("a"), 1500000);
  // Sizes are in units of 1000000 bytes: 1500000 gives 1.5, where 1048576 would give about 1.43.
  EXPECT_DOUBLE_EQ(FileUtil::sizeWithFilePath(dir.filePath("a")), 1.5);
  EXPECT_DOUBLE_EQ(FileUtil::sizeWithFilePath(dir.filePath("missing")), 0.0);
  {
    QFile big(dir.filePath("big"));  // sparse, past 2^31 bytes
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(3000000000LL));
  }
  // 3000000000 is above 2147483647, so a signed 32-bit size would turn negative here.
  EXPECT_DOUBLE_EQ(FileUtil::sizeWithFilePath(dir.filePath("big")), 3000.0);

  peltrix_test::FakePlatformClock clock;
  // Microseconds since the epoch, while the readable stamp below stops at whole seconds.
  EXPECT_EQ(FileUtil::currentDateValueString(), "1781784000000000");
  EXPECT_EQ(FileUtil::currentDateTimeString(), "20260618120000");  // TZ=UTC
  clock.advanceNs(3723000042000LL);  // 1 h 2 min 3.000042 s
  // 3723 seconds raise 1781784000 to 1781787723, and the extra 42000 ns become the last digits
  // 000042. The readable time moves from 12:00:00 to 13:02:03.
  EXPECT_EQ(FileUtil::currentDateValueString(), "1781787723000042");
  EXPECT_EQ(FileUtil::currentDateTimeString(), "20260618130203");

  const QString uuid = FileUtil::currentUUIDString();
  // The anchors rule out the braces that QUuid adds by default, and the classes allow lower case
  // only.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(uuid).hasMatch())
      << uuid.toStdString();
  EXPECT_NE(FileUtil::currentUUIDString(), uuid);
}

}  // namespace
