// The multimedia area's local files over the fake engine: the rights, a whiteboard with its
// banner, one path per file name (a different file under a used name is refused), the upload row
// of an accepted document and the map entry dropped when the engine refuses, the same-name rule
// for one and for several files, the open panel's check of what a dialog gave, and media files
// by the same path rule with the rights asked before their panel.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/docpanel/qv_document_item_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/appkit/open_panel.h"

namespace {

namespace files = multi_media_local_files;

class LocalFiles : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVMultiTitleViewManage::install();
    joinAs(1);
    files::setPopoverPresenter([this](const QString& text) { journal << "popover " + text; });
    list = platform::make<QVDocumentItemView>(platform::Rect(0, 0, 180, 360));
    journal.clear();
  }
  void TearDown() override {
    files::setPopoverPresenter(nullptr);
    center()->selectDocumentNameMap().clear();
    delete list;
    MeetingTest::TearDown();
  }
  void as(int64_t role) { arrive(meeting_test::user(1, QStringLiteral("Me"), role)); }
  QString file(const QString& relative) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
  }
  QTemporaryDir dir;
  QVDocumentItemView* list = nullptr;
};

TEST_F(LocalFiles, AWhiteboardNeedsTheRightsAndIsAnnounced) {
  as(0);
  EXPECT_FALSE(files::DocNewWhiteboard(QString(), false));
  EXPECT_EQ(journal.filter("popover"), QStringList({"popover 需要主讲人权限，本次数据操作取消"}));
  EXPECT_TRUE(commands({"DocNewWhiteboard"}).empty());
  as(2);
  fake().answer(73, 1);
  journal.clear();
  EXPECT_TRUE(files::DocNewWhiteboard(QString(), false));
  EXPECT_EQ(commands({"DocNewWhiteboard"}), (std::vector<std::string>{"DocNewWhiteboard(白板, 0)"}));
  EXPECT_EQ(journal.filter("banner"), QStringList({"banner 白板 数据共享成功"}));
}

TEST_F(LocalFiles, ThePresentersNewWhiteboardOpensForEveryoneOnceReported) {
  YWDocManager::shareDocumentManager()->deleteAllDocumentsWhenMeetingTerminated();  // nothing asked before
  as(2);
  fake().answer(73, 1);
  ASSERT_TRUE(files::DocNewWhiteboard(QStringLiteral("白板"), false));
  auto board = [](int64_t id, const char* name, int64_t owner) {
    auto doc = std::make_shared<YWDocDocument>();
    doc->docID = id;
    doc->docName = QString::fromUtf8(name);
    doc->ownerID = owner;
    return doc;
  };
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  fake().clearCalls();
  // Another's board of the same name, and another name of the local user's, stay where they are.
  docs->OnDocOpened(board(40, "白板", 9));
  docs->OnDocOpened(board(41, "报告", 1));
  EXPECT_TRUE(commands({"DocGotoPage"}).empty());
  // The own board goes on show, synchronised to everyone; once only.
  docs->OnDocOpened(board(42, "白板", 1));
  docs->OnDocOpened(board(43, "白板", 1));
  EXPECT_EQ(commands({"DocGotoPage"}), std::vector<std::string>{"DocGotoPage(42, 0, 1)"});
  for (int64_t id : {40, 41, 42, 43}) docs->OnDocClosed(static_cast<uint32_t>(id));
}

TEST_F(LocalFiles, AFileNameMapsToTheOnePathChosenForIt) {
  const QString a = file("A/report.pdf");
  const QString b = file("B/report.pdf");
  bool same = false;
  EXPECT_EQ(files::checkDocumentUploadPath(a, &same), a);
  EXPECT_EQ(files::checkDocumentUploadPath(a, &same), a);  // the same file again
  EXPECT_FALSE(same);
  EXPECT_EQ(files::checkDocumentUploadPath(b, &same), QString());  // never swapped for A's
  EXPECT_TRUE(same);
  EXPECT_EQ(center()->selectDocumentNameMap().value("report.pdf"), a);
  QFile::remove(a);  // the first is gone: the new one takes the name
  EXPECT_EQ(files::checkDocumentUploadPath(b, &same), b);
  EXPECT_EQ(files::checkDocumentUploadPath(QString()), QString());
  EXPECT_EQ(files::checkDocumentUploadPath(dir.path() + "/"), QString());
}

TEST_F(LocalFiles, AnAcceptedDocumentGetsItsUploadRowAndARefusedOneLeavesNoTrace) {
  as(1);
  const QString deck = file("deck.pptx");
  files::DocOpenRemoteFiles({deck}, list);  // the engine refuses
  EXPECT_EQ(commands({"DocRemoteOpen"}).size(), 1u);
  EXPECT_TRUE(list->uploadMapList().isEmpty());
  EXPECT_TRUE(center()->selectDocumentNameMap().isEmpty());
  fake().answer(71, 1);
  files::DocOpenRemoteFiles({deck}, list);
  EXPECT_EQ(list->uploadMapList().keys(), QStringList({"deck.pptx"}));
  EXPECT_EQ(list->getDocumentItem(0)->itemName, "deck.pptx");
  // A different file under the name in use: the popover, nothing sent, the map kept.
  fake().clearCalls();
  files::DocOpenRemoteFiles({file("other/deck.pptx")}, list);
  EXPECT_TRUE(commands({"DocRemoteOpen"}).empty());
  EXPECT_EQ(journal.last(), "popover 该文档名称已存在，本次数据操作取消");
  EXPECT_EQ(center()->selectDocumentNameMap().value("deck.pptx"), deck);
  EXPECT_FALSE(files::DocOpenRemoteFromPath(dir.filePath("missing.pdf"), list));
}

TEST_F(LocalFiles, NamesOfOpenDocumentsAreSkippedAndOnlyAllSkippedIsReported) {
  as(2);
  fake().answer(71, 1);
  coordinator()->didOpenDocument(manager(), [] {
    auto doc = std::make_shared<YWDocDocument>();
    doc->docID = 5;
    doc->docName = QStringLiteral("open.pdf");
    return doc;
  }());
  drain();
  const QString open = file("open.pdf");
  files::DocOpenRemoteFiles({open}, list);
  EXPECT_EQ(journal.filter("popover"), QStringList({"popover 该文档名称已存在，本次数据操作取消"}));
  journal.clear();
  files::DocOpenRemoteFiles({open, file("new.pdf")}, list);
  EXPECT_TRUE(journal.filter("popover").isEmpty());
  EXPECT_EQ(commands({"DocRemoteOpen"}).size(), 1u);
  files::DocOpenRemoteFiles({open, open}, list);
  EXPECT_EQ(journal.filter("popover").size(), 1);
  as(0);
  files::DocOpenRemoteFiles({file("third.pdf")}, list);
  EXPECT_EQ(journal.last(), "popover 需要主讲人权限，本次数据操作取消");
}

TEST_F(LocalFiles, TheOpenPanelAnswersOnlyExistingFilesOfItsTypes) {
  platform::OpenPanel panel;
  panel.setAllowedFileTypes(files::documentFileTypes());
  panel.setAllowsMultipleSelection(true);
  const QString upper = file("SCAN.PDF");
  const QString text = file("notes.txt");
  EXPECT_EQ(panel.acceptedPaths({upper, file("clip.mp4"), dir.filePath("gone.pdf"), dir.path(), text}),
            QStringList({upper, text}));
  panel.setAllowsMultipleSelection(false);
  EXPECT_EQ(panel.acceptedPaths({upper, text}), QStringList({upper}));
}

// Media files: the rights before any panel, the panel's media types, the title without the last
// extension, the files that are skipped, and the name leaving the map when the engine refuses.
class LodLocalFiles : public LocalFiles {
 protected:
  void SetUp() override {
    LocalFiles::SetUp();
    files::setOpenPanelRunner([this](platform::OpenPanel& panel) -> std::optional<QStringList> {
      const QString mov = file("probe/a.MOV"), mp3 = file("probe/b.mp3"), pdf = file("probe/c.pdf");
      const bool media = panel.acceptedPaths({mov}).size() == 1 && panel.acceptedPaths({pdf}).isEmpty();
      const bool multiple = panel.acceptedPaths({mov, mp3}).size() == 2;
      journal << QStringLiteral("panel of %1 types, multiple %2").arg(media ? "media" : "other").arg(multiple);
      return chosen;
    });
  }
  void TearDown() override {
    files::setOpenPanelRunner(nullptr);
    LocalFiles::TearDown();
  }
  void as(int64_t role) {
    LocalFiles::as(role);
    journal.clear();
  }
  std::vector<std::string> added() { return commands({"LodAdd"}); }
  std::optional<QStringList> chosen;
};

TEST_F(LodLocalFiles, TheRightsComeBeforeThePanel) {
  as(0);
  chosen = QStringList{file("clip.mp4")};
  files::LodOpenRemoteFile(QString(), true);
  EXPECT_EQ(journal, QStringList({"popover 需要主讲人权限，本次数据操作取消"})) << "no panel";
  EXPECT_TRUE(added().empty());
  as(2);
  chosen.reset();  // cancelled
  files::imageButtonStateButtonPress(3);
  EXPECT_EQ(journal, QStringList({"panel of media types, multiple 1"}));
  EXPECT_TRUE(added().empty());
  files::imageButtonStateButtonPress(7);
  EXPECT_EQ(journal.size(), 1);
}

TEST_F(LodLocalFiles, ChosenFilesAreAddedInOrderTitledWithoutTheLastExtension) {
  as(2);
  fake().answer(113, 1);
  const QString final = file("clip.final.mov"), plain = file("B/plain");
  chosen = QStringList{final, plain};
  files::LodOpenRemoteFile(QString(), true);
  EXPECT_EQ(added(), (std::vector<std::string>{"LodAdd(clip.final, " + final.toStdString() + ")",
                                               "LodAdd(plain, " + plain.toStdString() + ")"}));
  EXPECT_EQ(center()->selectDocumentNameMap().value("clip.final.mov"), final);
  // The same name from another folder: the popover, nothing sent, the first path kept.
  fake().clearCalls();
  EXPECT_FALSE(files::LodOpenRemoteFromPath(file("C/clip.final.mov")));
  EXPECT_TRUE(added().empty());
  EXPECT_EQ(journal.last(), "popover 该文档名称已存在，本次数据操作取消");
}

TEST_F(LodLocalFiles, VanishedFilesEmptyTitlesAndRefusalsAreSkipped) {
  as(1);
  const QString gone = file("gone.mp4");
  QFile::remove(gone);
  EXPECT_FALSE(files::LodOpenRemoteFromPath(gone));
  EXPECT_FALSE(files::LodOpenRemoteFromPath(QString()));
  EXPECT_TRUE(center()->selectDocumentNameMap().isEmpty());
  const QString dotted = file(".mp4");
  EXPECT_FALSE(files::LodOpenRemoteFromPath(dotted));
  EXPECT_EQ(center()->selectDocumentNameMap().value(".mp4"), dotted) << "stored before the title was made";
  EXPECT_TRUE(added().empty());
  fake().answer(113, 0);
  EXPECT_FALSE(files::LodOpenRemoteFromPath(file("refused.avi")));
  EXPECT_EQ(added().size(), 1u);
  EXPECT_FALSE(center()->selectDocumentNameMap().contains("refused.avi"));
  EXPECT_EQ(journal.filter("popover"), QStringList({"popover 本次会议不能共享媒体文件，本次数据操作取消"}))
      << "a refusal is told, not silent";
}

TEST_F(LodLocalFiles, TheMediaTypesMatchWhateverTheirCase) {
  EXPECT_EQ(files::mediaFileTypes().size(), 61);
  EXPECT_EQ(files::mediaFileTypes().first(), "avi");
  EXPECT_EQ(files::mediaFileTypes().last(), "flv");
  platform::OpenPanel panel;
  panel.setAllowedFileTypes(files::mediaFileTypes());
  panel.setAllowsMultipleSelection(true);
  const QString upper = file("CLIP.MP4"), sound = file("beep.Wav");
  EXPECT_EQ(panel.acceptedPaths({upper, file("deck.pdf"), sound, file("clip.mkv")}), QStringList({upper, sound}));
}

}  // namespace
