// Votes in bulk: the templates the meeting lists (from nginx, once per process, imported once per
// meeting through the imported-vote list), the application's vote text and records, the export.
#include <fstream>

#include "engine/http/tests/http_peers.h"
#include "engine/modules/vote/tests/vote_test_support.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

namespace corvane_test {
namespace {

// The engine's download object with every request written down.
class RecordingDownload : public IHttpGetFile {
 public:
  RecordingDownload() : m_real(CreateHttpGetFile()) { m_real->AddReference(); }
  ~RecordingDownload() override { m_real->ReleaseReference(); }
  DWORD AddReference() override { return ++m_refs; }
  DWORD ReleaseReference() override { return --m_refs; }
  int Downlaod(const std::string& url, IHttpGetFileSink* sink, const std::string& path, BOOL retry,
               BOOL force) override {
    urls.push_back(url);
    return m_real->Downlaod(url, sink, path, retry, force);
  }
  int DownloadWithProxy(const std::string& url, const std::string& proxy, IHttpGetFileSink* sink,
                        const std::string& path, BOOL retry, BOOL force) override {
    return m_real->DownloadWithProxy(url, proxy, sink, path, retry, force);
  }
  BYTE GetDownloadPercent() override { return m_real->GetDownloadPercent(); }
  int Cancel() override { return m_real->Cancel(); }
  CDataPackage* GetFileData() override { return m_real->GetFileData(); }
  const std::string& GetURI(BYTE whole) override { return m_real->GetURI(whole); }
  const std::string& GetSaveFileName() override { return m_real->GetSaveFileName(); }

  std::vector<std::string> urls;

 private:
  IHttpGetFile* m_real;
  DWORD m_refs = 0;
};

std::string Template(const std::vector<std::string>& ids) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  for (const std::string& id : ids)
    xml += "<module name=\"vote\"><command id=\"" + id + "\" type=\"question\"><subject><![CDATA[" + id +
           "]]></subject><question id=\"" + id + "q\" type=\"single\"><item id=\"" + id +
           "a\" correct=\"true\">yes</item></question></command></module>";
  return xml;
}

CSimpleResource ImportedList(const std::string& data) {
  CSimpleResource r;
  r.m_wType = ModuleVote::kImportedVotesType;
  r.m_llId = 0xFFFFFFFF;
  r.m_strValue = data;
  return r;
}

class VoteTemplateTest : public VoteModuleTest {
 protected:
  void SetUp() override {
    VoteModuleTest::SetUp();
    vote->UseDownload(&download);
  }
  void TearDown() override {
    Singleton<ModuleVote>::release();  // before the download it holds
    VoteModuleTest::TearDown();
  }
  // The subjects of the votes added, in order.
  std::vector<std::string> Added() const {
    std::vector<std::string> subjects;
    for (const std::string& e : events)
      if (e.rfind("vote.add ", 0) == 0) subjects.push_back(e.substr(e.rfind(' ') + 1));
    return subjects;
  }
  std::string LastListSent() const {
    for (auto it = session.sent.rbegin(); it != session.sent.rend(); ++it)
      if (it->m_resource.m_wType == ModuleVote::kImportedVotesType) return it->m_resource.m_strValue;
    return "(none)";
  }

  RecordingDownload download;
};

TEST_F(VoteTemplateTest, TwoTemplatesAreFetchedOnceInOrderAndVotesAnotherClientImportedAreSkipped) {
  REQUIRE_PEER("nginx");
  NginxPeer nginx;
  ASSERT_TRUE(nginx.Start());
  std::ofstream(nginx.Dir() + "/www/t1.xml") << Template({"T1", "T2"});
  std::ofstream(nginx.Dir() + "/www/t2.xml") << Template({"T3"});
  std::list<std::string> urls{nginx.Url("/t1.xml"), nginx.Url("/t2.xml")};
  vote->SetFeature(&urls);
  EXPECT_TRUE(download.urls.empty());  // not before the module is ready
  // An earlier client has imported T2.
  Register(0, {ImportedList(std::string("\x02" "T2"))});
  EXPECT_EQ((std::vector<std::string>(urls.begin(), urls.end())), download.urls);
  ASSERT_TRUE(PumpMainUntil(std::chrono::milliseconds(20000), [&] { return Added().size() == 2; },
                            [&] {
                              clock.AdvanceMs(100);
                              std::this_thread::sleep_for(std::chrono::microseconds(500));
                            }));
  EXPECT_EQ((std::vector<std::string>{"T1", "T3"}), Added());
  EXPECT_EQ(std::string("\x02" "T2" "\x02" "T1" "\x02" "T3"), LastListSent());
  // New vote and question ids; the options keep theirs; every import went out as a new vote.
  for (const CVoteGroup* g : vote->Votes().Groups()) {
    EXPECT_EQ(36u, g->strId.size());
    EXPECT_EQ(36u, g->vecQuestion.at(0).strId.size());
    EXPECT_EQ(g->strSubject + "a", g->vecQuestion[0].vecAnswer.at(0).strId);
  }
  int command = 0;
  SentXml(1, &command);
  EXPECT_EQ(VOTE_CMD_NEW, command);
  // Once per process: neither new addresses nor a new registration fetch again.
  vote->SetFeature(&urls);
  Register();
  EXPECT_EQ(2u, download.urls.size());
  nginx.Stop();
}

TEST_F(VoteTemplateTest, NoAddressesAtTheFirstReadyMomentMeansNoDownloadLaterInTheProcess) {
  Register();
  std::list<std::string> urls{"http://127.0.0.1:1/t.xml"};
  vote->SetFeature(&urls);
  vote->SetFeature(nullptr);
  EXPECT_TRUE(download.urls.empty());
  EXPECT_EQ(urls, vote->TemplateUrls());
}

TEST_F(VoteTemplateTest, OnlyVotesAddedAndSentAreListedAndAnIdBeyondItsLengthByteIsNot) {
  Register(0, {ImportedList(std::string("\x02" "T9"))});
  const std::string longId(256, 'L');
  session.result = 10001;  // nothing can be sent: nothing is imported
  EXPECT_FALSE(vote->ImportFromUrl(Template({"T1"})));
  EXPECT_EQ("(none)", LastListSent());
  session.result = 0;
  LogCapture log;
  vote->ImportFromUrl(Template({"T1", longId, "T9"}));
  EXPECT_EQ(std::string("\x02" "T9" "\x02" "T1"), LastListSent());
  EXPECT_EQ(1u, log.Count("id too long for the imported-vote list, length = 256"));
  EXPECT_EQ(1u, log.Count("vote has exist, id = T9"));
  EXPECT_EQ((std::vector<std::string>{"T1", longId}), Added());
  // All listed: the list is not written again.
  session.sent.clear();
  vote->ImportFromUrl(Template({"T1", "T9"}));
  EXPECT_TRUE(session.sent.empty());
}

TEST_F(VoteTemplateTest, TheApplicationsVotesAreImportedInTheLocalUsersNameAndExported) {
  std::list<CVoteGroup> records{TwoQuestions("r1"), TwoQuestions("r2")};
  EXPECT_FALSE(vote->VoteImportData(records));  // not ready: the first one fails
  EXPECT_TRUE(vote->VoteImport(Template({"X"})));  // nothing added, and still true
  EXPECT_TRUE(vote->Votes().Groups().empty());
  Register();
  records.front().strId.clear();
  ASSERT_TRUE(vote->VoteImportData(records));
  EXPECT_EQ(36u, records.front().strId.size());  // the application sees the id made for it
  ASSERT_TRUE(vote->VoteImport(Template({"X"})));
  ASSERT_TRUE(vote->VoteImport(Template({"X"})));
  ASSERT_EQ(4u, vote->Votes().Groups().size());
  std::vector<std::string> ids;
  vote->Votes().GetAllVoteGroupId(ids);
  EXPECT_NE(ids[2], ids[3]);
  for (const CVoteGroup* g : vote->Votes().Groups()) EXPECT_EQ(kMe, g->llOwner);
  std::string out;
  ASSERT_TRUE(vote->VoteExport(out));
  ExpectOutsideParsersAccept(out, "assert len(root.findall('module')) == 4\nprint('ok')", true);
}

}  // namespace
}  // namespace corvane_test
