// An upload becoming a document of the meeting, with whole engines: two doc_client processes
// join the meeting on the server in this process (its upload node, conversion, file-block store
// and document root server); this process's engine uploads a three-page PDF as the first one
// through the engine's upload service. The second engine is told of a PDF document of the
// uploader with three pages of the PDF's sizes and fetches each page's SWF from the server; an
// upload of a broken PDF announces nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/upload/upload_service.h"
#include "tools/meeting_client/client_process.h"
#include "tools/meeting_client/meeting_processes_fixture.h"
#include "tools/swf_writer/swf_jpeg_page.h"
#include "tools/test_conference_server/doc_conversion.h"
#include "tools/test_conference_server/doc_root_service.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/upload_node.h"

namespace corvane_test {
namespace {

class Ends : public IUploadServiceSink {
 public:
  void OnUploadStatus(const std::string& file, int status, int) override {
    if (status == 2 || status == -1) ended[file] = status;
  }
  std::map<std::string, int> ended;
};

class UploadMeetingTest : public MeetingProcessesTest {
 protected:
  UploadMeetingTest() : MeetingProcessesTest(DOC_CLIENT_PATH, "8830021", "") {}
  void SetUp() override {
    char pattern[] = "/tmp/upload_meeting_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    host.m_sessionTypes = {DocRootService::kDocSession};
    host.Install(server);
    store.Install(server);
    root.Install(server, host);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    node.m_folder = dir;
    node.m_isMember = [this](int64_t, int64_t user, const std::string& meeting) {
      if (meeting != host.m_meetingId) return false;
      for (const auto& [n, member] : host.Members()) {
        if (member.joined && member.global == user) return true;
      }
      return false;
    };
    node.m_onStored = [this](const UploadNode::Stored& s) {
      conversion.Queue(s.path, UploadNode::AcceptedExtension(s.saveName), [this, s](const DocConversion::Result& r) {
        if (!r.ok) {
          failures.push_back(r.why);
          return;
        }
        std::vector<DocRootService::PublishedPage> pages;
        for (const auto& p : r.pages) {
          pages.push_back({p.widthPt, p.heightPt, swf_writer::SwfJpegPage(p.jpeg, p.widthPx, p.heightPx, p.widthPt, p.heightPt)});
        }
        published.push_back(root.Publish(s.name, static_cast<uint64_t>(s.user), r.docType, pages, store));
      });
    };
    ASSERT_EQ(node.Start("127.0.0.1", 0), 0);
  }
  void TearDown() override {
    uploads.reset();
    node.Stop();
    MeetingProcessesTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Pumps the engine, the clients and the conversions until pred holds.
  bool Meanwhile(const std::function<bool()>& pred, int ms = 60000) {
    return Until(
        [&] {
          conversion.Deliver();
          return pred();
        },
        ms);
  }
  bool Sees(const ClientProcess& c, const std::string& prefix) {
    return Meanwhile([&] { return !Line(c, prefix).empty(); });
  }
  static std::string Line(const ClientProcess& c, const std::string& prefix) {
    for (const std::string& l : c.lines)
      if (l.compare(0, prefix.size(), prefix) == 0) return l;
    return std::string();
  }
  std::string Upload(const std::string& path) {
    if (!uploads) {
      uploads = std::make_unique<CUploadService>(&ends, "", 11, 42, host.m_meetingId, static_cast<ServiceType>(3),
                                                 node.Address());
    }
    EXPECT_EQ(0, uploads->Upload(path, 1, 1, ""));
    return path;
  }

  std::string dir;
  FileBlockStore store;
  DocRootService root;
  UploadNode node;
  DocConversion conversion;
  Ends ends;
  std::unique_ptr<CUploadService> uploads;
  std::vector<uint32> published;
  std::vector<std::string> failures;
};

TEST_F(UploadMeetingTest, AnUploadedPdfBecomesTheUploadersDocumentForEveryone) {
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ASSERT_TRUE(Sees(a, "doc joinconfirm 1")) << Tail(a);
  ASSERT_TRUE(Sees(b, "doc joinconfirm 1")) << Tail(b);
  const std::string pdf = dir + "/three.pdf";
  ASSERT_TRUE(DocConversion::Run({"python3", std::string(CONVERSION_TEST_DIR) + "/make_test_pdf.py", pdf, "612,792",
                                  "792,612", "300,400"},
                                 nullptr));
  Upload(pdf);
  ASSERT_TRUE(Meanwhile([&] { return !published.empty() || !failures.empty(); })) << (node.m_log.empty() ? std::string("no log") : node.m_log.back());
  ASSERT_EQ(published.size(), 1u) << (failures.empty() ? "" : failures[0]);
  EXPECT_EQ(ends.ended[pdf], 2);
  const std::string id = std::to_string(published[0]);
  const std::string opened = "doc opened " + id + " type=7 owner=11 saved=0 pages=0,1,2 name=three.pdf";
  ASSERT_TRUE(Sees(b, opened)) << Tail(b);
  // Each page as the server holds it, at its size in points.
  const char* sizes[] = {"612x792", "792x612", "300x400"};
  for (uint32_t page = 0; page < 3; ++page) {
    const std::string& bytes = store.m_blocks[{published[0], page}].data;
    ASSERT_FALSE(bytes.empty());
    const std::string ready = "doc pageready " + id + " " + std::to_string(page) + " " + sizes[page];
    ASSERT_TRUE(Sees(b, ready)) << Tail(b);
    EXPECT_NE(Line(b, ready).find(" data=" + std::to_string(bytes.size()) + "#"), std::string::npos) << Line(b, ready);
  }

  // A file that is no PDF: stored, not converted, never announced.
  const std::string broken = dir + "/broken.pdf";
  std::ofstream(broken) << "%PDF-1.4\nbroken\n";
  Upload(broken);
  ASSERT_TRUE(Meanwhile([&] { return !failures.empty(); }));
  EXPECT_EQ(published.size(), 1u);
  EXPECT_TRUE(Line(b, "doc opened " + std::to_string(published[0] + 1)).empty());
}

}  // namespace
}  // namespace corvane_test
