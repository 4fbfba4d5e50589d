// The test server's upload node against the engine's own upload service on loopback: a member's
// file arrives whole under the node's name and is announced once; a non-member, a folder in the
// name, a name of 256 bytes, an unknown extension and a declared size over the limit are refused
// with nothing kept. The engine main thread is the test's, pumped on the real clock.
#include "tools/test_conference_server/upload_node.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/thread/thread_manager.h"
#include "engine/upload/upload_service.h"
#include "tools/test_conference_server/peer_pump.h"

namespace corvane_test {
namespace {

class Ends : public IUploadServiceSink {
 public:
  void OnUploadStatus(const std::string& file, int status, int) override {
    if (status == 2 || status == -1) ended[file] = status;
  }
  std::map<std::string, int> ended;
};

std::string Filler(size_t size) {
  std::string b(size, '\0');
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<char>(i * 31 + (i >> 12));
  return b;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class UploadNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    char pattern[] = "/tmp/upload_node_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    node.m_folder = folder + "/node";
    ASSERT_EQ(0, ::mkdir(node.m_folder.c_str(), 0700));
    node.m_isMember = [](int64_t site, int64_t user, const std::string& meeting) {
      return site == 7 && user == 9 && meeting == "8830021";
    };
    node.m_onStored = [this](const UploadNode::Stored& s) { stored.push_back(s); };
    ASSERT_EQ(0, node.Start("127.0.0.1", 0));
  }
  void TearDown() override {
    services.clear();
    node.Stop();
    PumpMain([] { return false; }, 50);
    ASSERT_EQ(0, std::system(("rm -rf '" + folder + "'").c_str()));
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Uploads as that user and returns the end status (2 done, -1 failed, 0 none came).
  int Upload(const std::string& path, int64_t user, const std::string& shown = "") {
    services.push_back(std::make_unique<CUploadService>(&ends, "", user, 7, "8830021", static_cast<ServiceType>(3),
                                                        node.Address()));
    EXPECT_EQ(0, services.back()->Upload(path, 1, 1, shown));
    PumpMain([&] { return ends.ended.count(path) != 0; }, 60000);
    return ends.ended.count(path) ? ends.ended[path] : 0;
  }
  std::string folder;
  UploadNode node;
  Ends ends;
  std::vector<std::unique_ptr<CUploadService>> services;
  std::vector<UploadNode::Stored> stored;
};

TEST_F(UploadNodeTest, AMembersFileArrivesWholeUnderTheNodesName) {
  const std::string bytes = Filler(300000);  // several blocks
  EXPECT_EQ(2, Upload(File("report.PDF", bytes), 9));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "report.PDF");
  EXPECT_EQ(stored[0].saveName, "save1.pdf");
  EXPECT_EQ(stored[0].user, 9);
  EXPECT_EQ(stored[0].size, bytes.size());
  EXPECT_EQ(ReadAll(stored[0].path), bytes);
  // The name shown may differ from the file's own.
  EXPECT_EQ(2, Upload(File("a.bin", "x"), 9, "notes.txt"));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].saveName, "save2.txt");
}

TEST_F(UploadNodeTest, RefusedUploadsLeaveNothing) {
  const struct {
    const char* file;
    const char* shown;
    int64_t user;
    const char* logged;
  } cases[] = {
      {"x.pdf", "", 10, "refused 1 x.pdf"},            // not a member
      {"y.pdf", "../../y.pdf", 9, "refused 2 ../../y.pdf"},
      {"z.exe", "", 9, "refused 2 z.exe"},
      {"noext", "", 9, "refused 2 noext"},
  };
  for (const auto& c : cases) {
    node.m_log.clear();
    EXPECT_EQ(-1, Upload(File(c.file, "data"), c.user, c.shown)) << c.file;
    ASSERT_EQ(node.m_log.size(), 1u) << c.file;
    EXPECT_EQ(node.m_log[0], c.logged);
  }
  const std::string longName = std::string(252, 'n') + ".pdf";  // 256 bytes
  EXPECT_EQ(-1, Upload(File("long.pdf", "data"), 9, longName));
  EXPECT_EQ(UploadNode::AcceptedExtension(longName.substr(1)), "pdf");  // 255 bytes pass
  // Declared over 100 MiB (a sparse file: no byte is sent before the answer).
  const std::string big = File("big.pdf", "");
  ASSERT_EQ(0, truncate(big.c_str(), static_cast<off_t>(UploadNode::kMaxFileSize + 1)));
  node.m_log.clear();
  EXPECT_EQ(-1, Upload(big, 9));
  EXPECT_EQ(node.m_log, std::vector<std::string>{"refused 3 big.pdf"});
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(access((node.m_folder + "/save1.pdf").c_str(), F_OK), -1);
}

TEST(UploadNodeNames, TheTenExtensionsAndBareNamesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.pdf", "pdf"}, {"a.DOC", "doc"}, {"a.docx", "docx"}, {"a.ppt", "ppt"}, {"a.pptx", "pptx"},
      {"a.txt", "txt"}, {"a.png", "png"}, {"a.jpg", "jpg"},   {"a.JPEG", "jpeg"}, {"a.bmp", "bmp"},
      {"a.xls", ""},    {".pdf", ""},     {"a/b.pdf", ""},    {"a\\b.pdf", ""},   {"a.pdf.", ""},
      {"", ""},         {"a\n.pdf", ""}};
  for (const auto& [name, ext] : cases) EXPECT_EQ(UploadNode::AcceptedExtension(name), ext) << name;
}

}  // namespace
}  // namespace corvane_test
