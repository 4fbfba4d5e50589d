#include "engine/http/http_file.h"

#include <gtest/gtest.h>

#include "engine/http/http_url.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class HttpFileTest : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override { Settle(); }

  std::string MakeFile(const std::string& name, size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
    m_dir.Write(name, content);
    return m_dir.Path() + "/" + name;
  }
  CSmartPointer<CHttpFile> Open(const std::string& path) {
    CSmartPointer<CHttpFile> file(new CHttpFile());
    CSmartPointer<CHttpUrl> url(new CHttpUrl());
    EXPECT_TRUE(url->Initialize("file://" + path));
    EXPECT_TRUE(file->Initialize(url.Get()));
    return file;
  }

  TempDir m_dir;
};

}  // namespace

TEST_F(HttpFileTest, DeliversTheWholeFileUpToOneMebibyte) {
  for (size_t size : {size_t(0), size_t(10), size_t(1048576)}) {
    CSmartPointer<CHttpFile> file = Open(MakeFile("f" + std::to_string(size), size));
    RecordingHttpSink sink;
    sink.onConnect = nullptr;  // a file takes no request
    ASSERT_EQ(file->AsyncOpen(&sink), 0);
    EXPECT_TRUE(sink.connects.empty());  // delivered from the timer, not inside AsyncOpen
    ASSERT_TRUE(PumpUntil([&] { return !sink.disconnects.empty(); }));
    EXPECT_EQ(sink.connects, std::vector<int>({0}));
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(sink.pieces[0].size(), size);
    EXPECT_EQ(sink.disconnects, std::vector<int>({0}));
  }
  LogCapture capture;
  CSmartPointer<CHttpFile> big = Open(MakeFile("big", 1048577));
  RecordingHttpSink sink;
  sink.onConnect = nullptr;
  ASSERT_EQ(big->AsyncOpen(&sink), 0);
  ASSERT_TRUE(PumpUntil([&] { return !sink.connects.empty(); }));
  Settle();
  EXPECT_EQ(sink.connects, std::vector<int>({RV_ERROR_CHECK_FAILED}));
  EXPECT_TRUE(sink.pieces.empty() && sink.disconnects.empty());
  EXPECT_EQ(capture.Count("the file size must be less than 1M. len=1048577"), 1u);
}

TEST_F(HttpFileTest, SinkThatDisconnectsHearsNothingMore) {
  CSmartPointer<CHttpFile> file = Open(MakeFile("f", 5));
  RecordingHttpSink early;
  early.onConnect = [&](IHttpClient* c) { c->Disconnect(0); };
  unsigned char sync = 1;
  ASSERT_EQ(file->SetOption(TP_OPT_HTTP_SYNC_OPEN, &sync), 0);
  ASSERT_EQ(file->AsyncOpen(&early), 0);  // all callbacks before AsyncOpen returns
  EXPECT_EQ(early.connects, std::vector<int>({0}));
  EXPECT_TRUE(early.pieces.empty() && early.disconnects.empty());

  CSmartPointer<CHttpFile> second = Open(MakeFile("g", 5));
  RecordingHttpSink late;
  late.onConnect = nullptr;
  late.onReceive = [&](IHttpClient* c, CDataPackage&) { c->Disconnect(0); };
  second->SetOption(TP_OPT_HTTP_SYNC_OPEN, &sync);
  ASSERT_EQ(second->AsyncOpen(&late), 0);
  EXPECT_EQ(late.pieces, std::vector<std::string>({"abcde"}));
  EXPECT_TRUE(late.disconnects.empty());
}

TEST_F(HttpFileTest, RefusesWhatIsNotALocalFile) {
  CSmartPointer<CHttpFile> file(new CHttpFile());
  CSmartPointer<CHttpUrl> url(new CHttpUrl());
  ASSERT_TRUE(url->Initialize("http://example.org/x"));
  LogCapture capture;
  EXPECT_FALSE(file->Initialize(url.Get()));
  EXPECT_EQ(capture.Count("strScheme == CHttpUrl::s_schemeFile"), 1u);
  RecordingHttpSink sink;
  EXPECT_EQ(file->AsyncOpen(&sink), RV_ERROR_NOT_OPEN);
  EXPECT_FALSE(file->Initialize(m_dir.Path() + "/missing"));
  EXPECT_EQ(file->SetPath("/x"), RV_ERROR_NOT_IMPLEMENTED);
  CDataPackage empty(0);
  EXPECT_EQ(file->SendData(empty), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(file->SetOption(TP_OPT_HTTP_PART_CALLBACK, &sink), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(file->SetOption(TP_OPT_HTTP_SYNC_OPEN, nullptr), RV_ERROR_INVALID_ARG);
}
