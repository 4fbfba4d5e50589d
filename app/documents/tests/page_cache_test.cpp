// The page cache on the test's temporary home: file names and folders, atomic replacement, a
// part never written, and a folder that cannot be written: the page still shows, from memory,
// and no earlier meeting's file under the same IDs is left to show instead.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "app/docmodel/qv_doc_cache_data.h"
#include "app/docmodel/yw_doc_records.h"
#include "app/util/file_util.h"
#include "tests/support/qt/golden.h"

namespace {

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVDocCacheData::removeAllDocumentData();
    qputenv("PELTRIX_RESOURCES", peltrix_test::sourceTreePath(QStringLiteral("app/documents/resources")).toUtf8());
  }
  void TearDown() override {
    QFile::setPermissions(QVDocCacheData::docCachePathWithDocID(12), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVDocCacheData::removeAllDocumentData();
    qunsetenv("PELTRIX_RESOURCES");
  }
  static QString base() { return FileUtil::getBaseDocumentDataFilePath(); }
  QVDocCacheData& cache = *QVDocCacheData::shareDocumentCache();
};

}  // namespace

TEST_F(PageCacheTest, PartsLieInTheDocumentsFolderNamedByPage) {
  ASSERT_TRUE(cache.writePageData("swf", 12, 3));
  ASSERT_TRUE(cache.writeThumbData("png", 12, 3));
  ASSERT_TRUE(cache.writeAniConfig("<aniCfg/>", 12, 3));
  ASSERT_TRUE(cache.writefullTextData("text", 12, 4));
  EXPECT_EQ(QDir(base() + "/12").entryList(QDir::Files, QDir::Name),
            (QStringList{"animationConfig_3", "fullTextData_4", "pageData_3", "thumbData_3"}));
  EXPECT_EQ(cache.pageFileWithDocID(12, 3), base() + "/12/pageData_3");
  EXPECT_EQ(cache.pageDataWithDocID(12, 3), QByteArray("swf"));
  ASSERT_TRUE(cache.writePageData("second", 12, 3));  // replaces, leaving nothing beside it
  EXPECT_EQ(cache.pageDataWithDocID(12, 3), QByteArray("second"));
  EXPECT_EQ(QDir(base() + "/12").entryList(QDir::Files | QDir::Hidden).size(), 4);
  EXPECT_TRUE(cache.thumbDataWithDocID(12, 9).isNull());  // never written
  EXPECT_TRUE(QFileInfo(base() + "/12").isDir());
  EXPECT_FALSE(cache.writePageData(QByteArray(), 13, 0));  // no bytes: no folder
  EXPECT_FALSE(QFileInfo::exists(base() + "/13"));
  EXPECT_TRUE(QVDocCacheData::removePageCacheDataWithDocID(12, 4));  // the whole document's folder
  EXPECT_FALSE(QFileInfo::exists(base() + "/12/pageData_3"));
  EXPECT_TRUE(QVDocCacheData::removeDirectoryAtPath(base() + "/nothing"));
  EXPECT_FALSE(QVDocCacheData::removeDirectoryAtPath(QString()));
  EXPECT_EQ(QVDocCacheData::annoCachePathWithDocID(12, 3, 99), base() + "/12/3");
}

TEST_F(PageCacheTest, APageKeepsPathsAndLengthsAndShowsWhatItCached) {
  YWDocPage page;
  page.docID = 12;
  page.pageID = 0;
  EXPECT_TRUE(page.cachePageData("page bytes"));
  EXPECT_TRUE(page.cacheThumbData(QByteArray()));  // empty contents are written too
  EXPECT_EQ(page.pageDataFilePath, base() + "/12/pageData_0");
  EXPECT_EQ(page.pageDataFileLength, 10u);
  EXPECT_TRUE(page.pageData.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(base() + "/12/thumbData_0"));
  EXPECT_EQ(page.pageDataToShow(), QByteArray("page bytes"));
  EXPECT_TRUE(page.resetPageDataWhenShowOrHide(false));
  EXPECT_EQ(page.pageDataFileLength, 0u);
  EXPECT_TRUE(page.resetPageDataWhenShowOrHide(true));
  EXPECT_EQ(page.pageDataFileLength, 10u);
  // Without data the blank page shows.
  YWDocPage blank;
  blank.docID = 12;
  blank.pageID = 5;
  EXPECT_TRUE(blank.resetPageDataWhenShowOrHide(true));
  EXPECT_EQ(blank.pageDataFileLength, 30u);
  EXPECT_TRUE(blank.pageDataToShow().startsWith("FWS"));
}

TEST_F(PageCacheTest, AFailedWriteAnswersNoLeavesNoStaleFileAndThePageStillShows) {
  // The file cannot be replaced: a folder stands in its place.
  ASSERT_TRUE(QDir().mkpath(base() + "/12/pageData_1/x"));
  YWDocPage page;
  page.docID = 12;
  page.pageID = 1;
  EXPECT_FALSE(page.cachePageData("this meeting's page"));
  EXPECT_EQ(page.pageData, QByteArray("this meeting's page"));
  EXPECT_EQ(page.pageDataToShow(), QByteArray("this meeting's page"));
  EXPECT_FALSE(QFileInfo::exists(base() + "/12/pageData_1"));
}

TEST_F(PageCacheTest, AReadOnlyFolderAnswersNoAndThePageStillShows) {
  ASSERT_TRUE(cache.writePageData("an earlier meeting's page", 12, 2));
  ASSERT_TRUE(QFile::setPermissions(base() + "/12", QFile::ReadOwner | QFile::ExeOwner));
  if (QFileInfo(base() + "/12").isWritable()) GTEST_SKIP() << "root writes into read-only folders";
  YWDocPage second;
  second.docID = 12;
  second.pageID = 2;
  EXPECT_FALSE(second.cachePageData("this meeting's page"));
  EXPECT_EQ(second.pageDataToShow(), QByteArray("this meeting's page"));
}
