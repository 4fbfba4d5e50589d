// Two whole engines, one per process (doc_client), in one meeting on the meeting server in this
// process with its file-block store and the document session's root server: the host opens a
// whiteboard and uploads a document, turns pages and steps, draws every annotation kind and two
// strokes in steps, erases and clears, saves, renames and closes; the attendee's document events
// are each of these, in order, with the same content; the attendee's forged close and erase are
// refused on both sides.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/pdu/session_cache_pdu.h"
#include "tools/meeting_client/client_process.h"
#include "tools/meeting_client/meeting_processes_fixture.h"
#include "tools/test_conference_server/doc_root_service.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

const std::string kNone = "4294967295";

class DocMeetingTest : public MeetingProcessesTest {
 protected:
  DocMeetingTest() : MeetingProcessesTest(DOC_CLIENT_PATH, "5550100", "pw") {}
  void SetUp() override {
    host.m_sessionTypes = {DocRootService::kDocSession};
    host.Install(server);
    root.Install(server, host);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
  }
  // The document events a client printed, without their "doc ".
  static std::vector<std::string> Events(const ClientProcess& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.lines)
      if (l.compare(0, 4, "doc ") == 0) out.push_back(l.substr(4));
    return out;
  }
  bool Sees(const ClientProcess& c, const std::string& event) {
    return Until([&] {
      for (const std::string& e : Events(c))
        if (e == event) return true;
      return false;
    });
  }
  // The annotation's ID in an annotation text.
  static std::string IdOf(const std::string& text) {
    const size_t at = text.find(" id=") + 4;
    return text.substr(at, text.find(' ', at) - at);
  }
  // The stored annotation lines of a page, as the client dumps them.
  std::vector<std::string> Dump(ClientProcess& c, const std::string& doc, int page) {
    const size_t from = c.lines.size();
    Do(c, "dump " + doc + " " + std::to_string(page));
    std::vector<std::string> out;
    for (size_t i = from; i < c.lines.size(); ++i)
      if (c.lines[i].compare(0, 5, "page ") == 0) out.push_back(c.lines[i]);
    return out;
  }

  // The host 11 and the attendee 22, both in the document session, and a whiteboard from the
  // server open at the host (its event the host's second): its announcement comes after the
  // root server's file handles, which an upload needs.
  struct Two {
    ClientProcess& a;
    ClientProcess& b;
  };
  Two HostAttendeeAndBoard() {
    ClientProcess& a = Client(11, 1);
    ClientProcess& b = Client(22, 8);
    EXPECT_TRUE(Sees(a, "joinconfirm 1")) << Tail(a);
    EXPECT_TRUE(Sees(b, "joinconfirm 1")) << Tail(b);
    EXPECT_EQ(Do(a, "wb board 0"), "1");
    if (!Until([&] { return Events(a).size() >= 2; })) ADD_FAILURE() << "no whiteboard" << Tail(a);
    return {a, b};
  }

  DocRootService root;
};

// A pen's text as the others see it: its colour word carries 1 in the top byte when the stroke
// is no highlighter.
std::string AsSent(std::string text) {
  const std::string spaced = " " + text;
  const bool pen = spaced.find(" k=2 ") != std::string::npos || spaced.find(" k=16 ") != std::string::npos ||
                   spaced.find(" k=18 ") != std::string::npos;
  const size_t color = text.find(" color=00");
  if (pen && text.find(" hl=0 ") != std::string::npos && color != std::string::npos) text[color + 8] = '1';
  return text;
}

// An expected event: the whole line, or (loose) a prefix and a part it must hold.
struct Expect {
  std::string text;
  std::string holds;  // empty: text is the whole line
  bool Matches(const std::string& e) const {
    return holds.empty() ? e == text
                         : e.compare(0, text.size(), text) == 0 && e.find(holds) != std::string::npos;
  }
};

TEST_F(DocMeetingTest, TheAttendeeSeesEveryDocumentStepOfTheHostInOrderAndCannotForgeAClose) {
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ASSERT_TRUE(Sees(a, "joinconfirm 1")) << Tail(a);
  ASSERT_TRUE(Sees(b, "joinconfirm 1")) << Tail(b);
  std::vector<Expect> want = {{"joinconfirm 1", ""}};

  // A whiteboard from the server, and an uploaded document whose pages the attendee fetches.
  ASSERT_EQ(Do(a, "wb board 0"), "1");
  ASSERT_TRUE(Until([&] { return Events(a).size() >= 2; })) << Tail(a);
  const std::string board = Events(a)[1];
  ASSERT_EQ(board.compare(0, 7, "opened "), 0) << board;
  EXPECT_NE(board.find(" type=32 owner=11 saved=0 pages=0 name=board"), std::string::npos) << board;
  want.push_back({board, ""});
  const std::string doc = Do(a, "upload deck.ppt 2 3000");
  ASSERT_NE(doc, "-1") << Tail(a);
  const std::string opened = "opened " + doc + " type=0 owner=11 saved=0 pages=1,2 name=deck.ppt";
  ASSERT_TRUE(Sees(b, opened)) << Tail(b);
  want.push_back({opened, ""});
  // The content of each page is what the host converted.
  for (int page = 1; page <= 2; ++page) {
    std::string ready;
    for (const std::string& e : Events(a))
      if (e.compare(0, 12 + doc.size(), "pageready " + doc + " " + std::to_string(page)) == 0) ready = e;
    ASSERT_FALSE(ready.empty()) << Tail(a);
    EXPECT_NE(ready.find(" data=3000#"), std::string::npos) << ready;
    ASSERT_TRUE(Sees(b, ready)) << Tail(b);
    want.push_back({ready, ""});
  }

  // Pages and steps shown to everybody.
  ASSERT_EQ(Do(a, "goto " + doc + " 2 1"), "1");
  ASSERT_EQ(Do(a, "step " + doc + " 2 3 1"), "1");
  want.push_back({"pagechanged " + kNone + " " + kNone + " " + doc + " 2", ""});
  want.push_back({"gotopage " + doc + " 2 0", ""});
  want.push_back({"pagechanged " + doc + " 2 " + doc + " 2", ""});
  want.push_back({"gotopage " + doc + " 2 3", ""});

  // Every annotation kind on page 1; the plain pointer mark is not shown to the others.
  std::map<int, std::string> ids;
  for (int kind : {1, 2, 4, 5, 6, 7, 8, 9, 17, 19, 20, 21}) {
    if (kind == 9 || kind == 17) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::string sent =
        Do(a, "anno " + doc + " 1 " + std::to_string(kind) + " " + std::to_string(10 * kind) + " 7");
    ASSERT_EQ(sent.compare(0, 2, "1 "), 0) << kind << " " << sent;
    ids[kind] = IdOf(sent);
    if (kind != 1) want.push_back({"anno " + doc + " 1 " + AsSent(sent.substr(2)), ""});
  }
  // Strokes in steps: the integer one arrives as it was drawn, the floating-point one thinned
  // and its add piece smoothed.
  for (const char* step : {"1 2 0", "2 15 2", "3 1 17"}) {
    const std::string sent = Do(a, "pen " + doc + " 1 16 " + std::string(step));
    ASSERT_EQ(sent, "1");
  }
  std::string penEx;
  for (const std::string& line : Dump(a, doc, 1))
    if (line.find(" k=16 ") != std::string::npos) penEx = line;
  ASSERT_NE(penEx.find(" step=0 n=18 "), std::string::npos) << penEx;
  const std::string penExId = IdOf(penEx);
  const std::string exPrefix = "anno " + doc + " 1 k=16 id=" + penExId;
  want.push_back({exPrefix, " step=1 n=2 pts=0,0;1,4;"});
  want.push_back({exPrefix, " step=2 n=15 "});
  want.push_back({exPrefix, " step=3 n=1 pts=17,"});
  for (const char* step : {"1 2 100", "2 255 102", "3 1 400"})
    ASSERT_EQ(Do(a, "pen " + doc + " 1 18 " + std::string(step)), "1");
  std::string penF;
  for (const std::string& line : Dump(a, doc, 1))
    if (line.find(" k=18 ") != std::string::npos) penF = line;
  ASSERT_FALSE(penF.empty());
  const std::string fPrefix = "anno " + doc + " 1 k=18 id=" + IdOf(penF);
  want.push_back({fPrefix, " step=1 delay=0 n=2 "});
  want.push_back({fPrefix, " step=2 delay="});
  want.push_back({fPrefix, " step=3 delay="});

  // Erasing one annotation, one by an eraser annotation, and clearing page 2.
  ASSERT_EQ(Do(a, "erase " + doc + " 1 " + ids[6]), "1");
  want.push_back({"removeanno " + doc + " 1 " + ids[6], ""});
  ASSERT_EQ(Do(a, "anno " + doc + " 1 3 " + ids[5] + " 0").compare(0, 2, "1 "), 0);
  want.push_back({"removeanno " + doc + " 1 " + ids[5], ""});
  const std::string onTwo = Do(a, "anno " + doc + " 2 4 1 1");
  want.push_back({"anno " + doc + " 2 " + onTwo.substr(2), ""});
  ASSERT_EQ(Do(a, "clear " + doc + " 2"), "1");
  want.push_back({"removeanno " + doc + " 2 0", ""});

  // The attendee forges a close, an erase and a rename; its pointer mark after them shows
  // the host has had them.
  ASSERT_EQ(Do(b, "close " + doc + " 1"), "1");
  ASSERT_EQ(Do(b, "erase " + doc + " 1 " + ids[4]), "1");
  ASSERT_EQ(Do(b, "rename " + doc + " forged"), "1");
  ASSERT_EQ(Do(b, "anno " + doc + " 1 9 3 3").compare(0, 2, "1 "), 0);
  ASSERT_TRUE(Until([&] {
    for (const std::string& e : Events(a))
      if (e.compare(0, 15 + doc.size(), "anno " + doc + " 1 k=9 id=") == 0 &&
          e.find(" owner=22 ") != std::string::npos)
        return true;
    return false;
  })) << Tail(a);

  // Saved, renamed and closed by the host.
  ASSERT_EQ(Do(a, "save " + doc), "1");
  want.push_back({"saved " + doc + " 1 0", ""});
  ASSERT_EQ(Do(a, "rename " + doc + " talks"), "1");
  want.push_back({"rename " + doc + " talks", ""});
  ASSERT_TRUE(Sees(b, "rename " + doc + " talks")) << Tail(b);
  // Both sides still hold what the attendee tried to erase, and the same integer stroke.
  const auto holds = [&](ClientProcess& c, const std::string& id) {
    for (const std::string& line : Dump(c, doc, 1))
      if (IdOf(line) == id) return true;
    return false;
  };
  EXPECT_TRUE(holds(a, ids[4]));
  EXPECT_TRUE(holds(b, ids[4]));
  EXPECT_FALSE(holds(b, ids[6]));
  EXPECT_FALSE(holds(b, ids[5]));
  std::string penExB, penFB;
  for (const std::string& line : Dump(b, doc, 1)) {
    if (line.find(" k=16 ") != std::string::npos) penExB = line;
    if (line.find(" k=18 ") != std::string::npos) penFB = line;
  }
  EXPECT_EQ(penExB, AsSent(penEx));
  EXPECT_NE(penFB.find(" step=0 delay=0 n=104 "), std::string::npos) << penFB;  // 2 + 101 + 1

  ASSERT_EQ(Do(a, "close " + doc + " 0"), "1");
  want.push_back({"closed " + doc, ""});
  ASSERT_TRUE(Sees(b, "closed " + doc)) << Tail(b);
  ASSERT_TRUE(Sees(a, "closed " + doc)) << Tail(a);

  const std::vector<std::string> got = Events(b);
  ASSERT_EQ(got.size(), want.size()) << Tail(b);
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(want[i].Matches(got[i]))
        << i << ": " << got[i] << "\n  expected " << want[i].text << " ... " << want[i].holds;
  // The host was told of its own save and of no close but its own.
  EXPECT_TRUE(Sees(a, "saved " + doc + " 1 1"));
  size_t closes = 0;
  for (const std::string& e : Events(a)) closes += e.compare(0, 7, "closed ") == 0;
  EXPECT_EQ(closes, 1u);
  EXPECT_EQ(root.m_requests.back(), "save " + doc);
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// An uncompressed SWF of one empty frame with a stage of w x h pixels (a 16-bit rectangle).
std::string EmptySwf(int w, int h) {
  std::string body;
  uint64_t acc = 0;
  int used = 0;
  auto put = [&](int64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | ((static_cast<uint64_t>(v) >> i) & 1);
      if (++used == 8) {
        body += static_cast<char>(acc);
        acc = 0;
        used = 0;
      }
    }
  };
  put(16, 5);
  put(0, 16);
  put(w * 20, 16);
  put(0, 16);
  put(h * 20, 16);
  if (used) put(0, 8 - used);
  body += std::string("\x00\x18\x01\x00\x40\x00\x00\x00", 8);  // rate, one frame, ShowFrame, End
  const uint32_t length = static_cast<uint32_t>(body.size() + 8);
  std::string swf = "FWS\x0a";
  for (int k = 0; k < 4; ++k) swf += static_cast<char>((length >> (8 * k)) & 0xFF);
  return swf + body;
}

// A member that joins once the documents are open sees them as the others do: the whiteboard
// the server made, the uploaded document with its pages' content, its annotation and the page
// shown to everybody.
TEST_F(DocMeetingTest, ALateJoinerSeesTheDocumentsAlreadyOpen) {
  const Two two = HostAttendeeAndBoard();
  if (HasFailure()) return;
  ClientProcess &a = two.a, &b = two.b;
  const std::string board = Events(a)[1];
  const std::string doc = Do(a, "upload deck.ppt 2 3000");
  ASSERT_NE(doc, "-1") << Tail(a);
  const std::string opened = "opened " + doc + " type=0 owner=11 saved=0 pages=1,2 name=deck.ppt";
  ASSERT_TRUE(Sees(b, opened)) << Tail(b);
  std::string ready;
  ASSERT_TRUE(Until([&] {
    for (const std::string& e : Events(b))
      if (e.compare(0, 12 + doc.size(), "pageready " + doc + " 1") == 0) ready = e;
    return !ready.empty();
  })) << Tail(b);
  ASSERT_EQ(Do(a, "goto " + doc + " 2 1"), "1");
  const std::string sent = Do(a, "anno " + doc + " 1 4 40 7");
  ASSERT_EQ(sent.compare(0, 2, "1 "), 0) << sent;
  const std::string anno = "anno " + doc + " 1 " + AsSent(sent.substr(2));
  // b has had all of it, so the server has too.
  ASSERT_TRUE(Sees(b, anno)) << Tail(b);

  ClientProcess& late = Client(33, 8);
  ASSERT_TRUE(Sees(late, "joinconfirm 1")) << Tail(late);
  for (const std::string& event : {board, opened, ready, anno, "gotopage " + doc + " 2 0"})
    EXPECT_TRUE(Sees(late, event)) << event << Tail(late);
}

TEST_F(DocMeetingTest, SwfPagesUploadWithPositionIdsAndTheirStageSizes) {
  const Two two = HostAttendeeAndBoard();
  if (HasFailure()) return;
  ClientProcess &a = two.a, &b = two.b;
  char dir[] = "/tmp/corvane-swf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string files;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1024, 768}, {595, 842}}) {
    const std::string path = std::string(dir) + "/" + std::to_string(w) + ".swf";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string swf = EmptySwf(w, h);
    std::fwrite(swf.data(), 1, swf.size(), f);
    std::fclose(f);
    files += " " + path;
  }
  // The host stores one block at a time, so the attendee may ask for the second page before it
  // is stored: here it always does, as the server takes the second block's pieces only once the
  // attendee's request for it has come. The server keeps that request and answers it when the
  // block is whole; the attendee needs to ask only once.
  using Link = CTestConferenceServer::Link;
  const CTestConferenceServer::Handler store = server.HandlerOf(1022);
  std::vector<std::pair<Link*, std::string>> held;
  int asks = 0;
  bool kept = false;
  server.On(1022, [&](Link& link, CUcPduBase& pdu) {
    if (asks == 0 && static_cast<CUcSvrSessSendCacheData&>(pdu).GetBlockId() == 1) {
      held.emplace_back(&link, server.CurrentBytes());
      return;
    }
    store(link, pdu);
  });
  // The first request for block 1: what the server kept of it, then the pieces held back.
  auto asked = [&](uint32 block) {
    if (block != 1 || asks++ != 0) return;
    for (const auto& [key, waits] : host.Waiting())
      for (const MeetingHost::Wait& w : waits) kept = kept || w.block == 1;
    for (const auto& [from, bytes] : held) server.Feed(*from, bytes);
  };
  for (uint16 type : {1024, 1035}) {
    server.On(type, [&, type, ask = server.HandlerOf(type)](Link& link, CUcPduBase& pdu) {
      ask(link, pdu);
      asked(type == 1024 ? static_cast<CUcSvrRequestCacheDataRqst&>(pdu).GetBlockId()
                         : static_cast<CUcSvrRequestCacheDataRqstEx&>(pdu).GetBlockId());
    });
  }
  const std::string doc = Do(a, "upload-swf deck.swf" + files);
  ASSERT_NE(doc, "-1") << Tail(a);
  EXPECT_TRUE(Sees(b, "opened " + doc + " type=0 owner=11 saved=0 pages=0,1 name=deck.swf")) << Tail(b);
  // Each page as the host converted it, with its stage size, reaches the attendee.
  for (const std::string& page : {std::string(" 0 1024x768 "), std::string(" 1 595x842 ")}) {
    const std::string prefix = "pageready " + doc + page;
    std::string ready;
    ASSERT_TRUE(Until([&] {
      for (const std::string& e : Events(a))
        if (e.compare(0, prefix.size(), prefix) == 0) ready = e;
      return !ready.empty();
    })) << Tail(a);
    EXPECT_TRUE(Sees(b, ready)) << Tail(b);
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(asks, 1);
  for (const char* name : {"/1024.swf", "/595.swf"}) std::remove((std::string(dir) + name).c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace corvane_test
