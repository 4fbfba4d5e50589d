// The document module over a recording session: registration and its handle requests, what
// arrives from the others (documents, commands, renames, erasers, annotations and strokes in
// steps) and who may close, rename and erase, the local user's commands, annotations, strokes
// and removes, the upload, and what survives a registration again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/pd_records.h"
#include "engine/modules/doc/tests/doc_test_support.h"
#include "engine/room/room_impl.h"
#include "engine/room/tests/room_test_support.h"

namespace corvane_test {
namespace {

constexpr long long kPresenter = 11;
constexpr long long kOther = 12;  // an attendee who owns nothing here
const std::string kMax = "4294967295";

std::string ApplyRequest() {
  return "send2svr 1 1 " + Wire().head(517).u32(0).b + " 0";
}

// Records written field by field, as the others send them.
std::string PenEx(int64_t id, uint32_t doc, uint32_t page, uint32_t owner, int n, int step, int from = 0) {
  Wire w;
  w.common(2058, id, doc, page, owner).u32(0x01000010).u8(3).u32(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i)
    w.u32(static_cast<uint32_t>(from + i)).u32(static_cast<uint32_t>(2 * (from + i)));
  return w.u8(static_cast<uint8_t>(step)).b;
}
std::string PenF(int64_t id, uint32_t doc, uint32_t page, const std::vector<POINT_F>& pts, int step) {
  Wire w;
  w.common(2065, id, doc, page, kLee).u32(0x01000020).u8(2).u32(static_cast<uint32_t>(pts.size()));
  for (const POINT_F& p : pts) w.f32(p.x).f32(p.y);
  return w.u8(static_cast<uint8_t>(step)).u32(40).b;
}
std::string Text(int64_t id, uint32_t doc, uint32_t page, const std::string& text) {
  return Wire().common(2052, id, doc, page, kLee).u32(1).u8(12).u32(1).u32(2).u32(3).u32(4).s16(text).b;
}
std::string TextF(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2066, id, doc, page, kLee).u32(1).u8(12).f32(1.5f).f32(2).f32(3).f32(4).s16("f").b;
}
std::string Rect(int64_t id, uint32_t doc, uint32_t page, uint32_t owner = kLee) {
  return Wire().common(2054, id, doc, page, owner).u32(1).u32(2).u32(3).u32(4).u32(5).u8(1).b;
}
std::string RectF(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2067, id, doc, page, kLee).f32(1).f32(2).f32(3).f32(4).u32(5).u8(1).b;
}
std::string LineEx(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2056, id, doc, page, kLee).u32(1).u32(2).u32(3).u32(4).u32(5).u8(1).u8(2).b;
}
std::string LineF(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2068, id, doc, page, kLee).f32(1).f32(2).f32(3).f32(4).u32(5).u8(1).u8(2).b;
}
std::string PointerEx(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2057, id, doc, page, kLee).u32(5).u32(6).u8(1).b;
}
std::string PointerF(int64_t id, uint32_t doc, uint32_t page) {
  return Wire().common(2064, id, doc, page, kLee).f32(5).f32(6).u8(1).b;
}
std::string Eraser(int64_t id, int64_t removed, uint32_t doc, uint32_t page) {
  return Wire()
      .head(2049)
      .u64(static_cast<uint64_t>(id))
      .u64(static_cast<uint64_t>(removed))
      .u32(doc)
      .u32(page)
      .b;
}
std::string Rename(uint32_t doc, const std::string& name, uint8_t kind = 3) {
  return Wire().head(518).u8(kind).u32(doc).u32(0xFFFFFFFF).s16(name).u32(0).b;
}
std::string Grant(uint32_t handle) {
  return Wire().head(517).u32(handle).b;
}

// "<kind>:<id>" of a page's annotations, oldest first.
std::vector<std::string> Kinds(const RtPage* page) {
  std::vector<std::string> out;
  for (const RtAnnoBase* a : page->annos)
    out.push_back(std::to_string(a->type()) + ":" + std::to_string(a->id()));
  return out;
}

class ModuleDocTest : public DocModuleTest {
 protected:
  void SetUp() override {
    DocModuleTest::SetUp();
    AddUser(kPresenter, 2);
    AddUser(kOther, 8);
  }
  // The annotations multicast with the annotation flag, decoded and written as text.
  std::vector<std::string> SentAnnos() const {
    std::vector<std::string> out;
    const std::string prefix = "multicast " + std::to_string(kDocChannel) + " 262 ";
    for (const std::string& c : session.calls) {
      if (c.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string bytes = c.substr(prefix.size(), c.size() - prefix.size() - 2);
      CDataPackage in(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
      uint16_t type = 0;
      if (!PeekRecordType(in, type)) continue;
      std::unique_ptr<RtAnnoBase> a(type == PDU_TYPE_ANNO_CLEANER ? new RtAnnoCleaner
                                                                  : NewAnnoForRecord(type));
      if (!a || !decode(a.get(), in)) {
        out.push_back("undecodable " + std::to_string(type));
        continue;
      }
      out.push_back(AnnoText(a.get()) + " mark=" + c.substr(c.size() - 1));
    }
    return out;
  }
  RtPage* Page(uint32_t docId, uint32_t pageId) const { return doc->QueryPageByPageId(docId, pageId); }
  // Document 7 of Lee with pages 1 to 3, known to a ready module; calls and events forgotten.
  void ReadyWithDoc7() {
    Register();
    Hear(DocRecord(7, kLee, {1, 2, 3}));
    session.calls.clear();
    events.clear();
  }
};

// ---- registration ----

TEST_F(ModuleDocTest, RegistrationAsksForTheMissingHandlesAndReports) {
  struct Case {
    const char* what;
    int result;
    int pooled;
    size_t requests;
    const char* event;
  };
  const std::vector<Case> cases = {
      {"a first registration", 0, 0, 5, "joinconfirm 1"},
      {"after a server failover", 0x1000, 0, 5, "joinconfirm 1"},
      {"three pooled", 0, 3, 2, "joinconfirm 1"},
      {"seven pooled", 0, 7, 0, "joinconfirm 1"},
      {"a refusal", 5, 0, 0, "joinconfirm 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Singleton<ModuleDoc>::release();
    doc = Singleton<ModuleDoc>::instance();
    ASSERT_TRUE(doc->Init(&session, nullptr, doc));
    for (int i = 0; i < c.pooled; ++i) doc->Handles().saveNewHandle(static_cast<uint32>(100 + i));
    session.calls.clear();
    events.clear();
    Register(c.result, true);
    EXPECT_EQ(doc->IsReady(), c.result != 5);
    EXPECT_EQ(Calls("send2svr"), std::vector<std::string>(c.requests, ApplyRequest()));
    EXPECT_EQ(events, std::vector<std::string>{c.event});
  }
  // Granted handles join the pool; a grant of 0 does not.
  Hear(Grant(0), 0);
  Hear(Grant(501), 0);
  Hear(Grant(502).substr(0, 5), 0);
  EXPECT_EQ(doc->Handles().count(), 1);
  EXPECT_EQ(doc->Handles().useHandle(), 501u);
}

TEST_F(ModuleDocTest, ServerSavedDocumentsArePublishedInKeyOrderUnlessTheSessionListsOne) {
  DocFeature feature;
  feature.savedOnServer = {{"b2", "Budget.xls"}, {"a1", "Agenda.pdf"}};
  doc->SetFeature(&feature);
  Register();
  ASSERT_EQ(session.sent.size(), 2u);
  EXPECT_EQ(session.sent[0].m_resource.m_strDesc, "a1");
  EXPECT_EQ(session.sent[0].m_resource.m_strValue, "Agenda.pdf");
  EXPECT_EQ(session.sent[0].m_resource.m_wType, 25);
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, 0xFFFFFFFFu);
  EXPECT_EQ(session.sent[1].m_resource.m_strDesc, "b2");

  session.sent.clear();
  Reconnect();
  CSimpleResource listed[2];
  listed[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
  listed[0].m_dwValue = kDocChannel;
  listed[1].m_wType = 25;
  listed[1].m_strDesc = "x";
  doc->OnRegisterConfirm(0, listed, 2, &session);
  EXPECT_TRUE(session.sent.empty());
}

TEST_F(ModuleDocTest, UnregistrationReportsThatNoPageIsActive) {
  ReadyWithDoc7();
  Hear(Command(2, 7, 3, 0));
  events.clear();
  doc->OnUnRegister(0);
  doc->OnUnRegister(0);
  EXPECT_EQ(events, (std::vector<std::string>{"pagechanged 7 3 " + kMax + " " + kMax,
                                              "pagechanged " + kMax + " " + kMax + " " + kMax + " " + kMax}));
  EXPECT_FALSE(doc->IsReady());
  EXPECT_EQ(doc->GetCurrentDoc(), nullptr);
  EXPECT_EQ(doc->GetDocCount(), 1u);  // the next registration decides
}

// ---- receiving documents and commands ----

TEST_F(ModuleDocTest, ADocumentRecordMakesTheDocumentAndAsksForItsPages) {
  Register();
  session.cachedBlock = 2;  // the cache holds page 2 and delivers it inside the request
  // Three pages announced, two present: the pages are read until the data ends.
  std::string record = DocRecord(7, kLee, {1, 2});
  record[11] = 3;  // the 16-bit page count
  Hear(record);
  Hear(record);  // the first announcement of an ID holds
  EXPECT_EQ(events, (std::vector<std::string>{
                        "opened 7 type=0 owner=7 saved=0 pages=1,2 name=talk.ppt",
                        "pageready 7 2 800x600 bits=24 step=0 data=6#" + Digest("cached", 6) + " title=",
                    }));
  EXPECT_EQ(Calls("request"), (std::vector<std::string>{"request 7:1 p2 1", "request 7:2 p2 1"}));
  EXPECT_EQ(doc->GetDocCount(), 1u);
  // Through a unicast the same bytes do the same; a record cut in its head does nothing.
  events.clear();
  const std::string other = DocRecord(8, kLee, {});
  doc->OnUnicast(1, kLee, reinterpret_cast<const BYTE*>(other.data()), static_cast<DWORD>(other.size()));
  Hear(DocRecord(9, kLee, {}).substr(0, 20));
  EXPECT_EQ(events, std::vector<std::string>{"opened 8 type=0 owner=7 saved=0 pages= name=talk.ppt"});
  // A content delivery for a page that has content changes nothing.
  events.clear();
  doc->OnRequestCacheData(7, 2, reinterpret_cast<const BYTE*>("new"), 3);
  doc->OnRequestCacheData(7, 1, reinterpret_cast<const BYTE*>("one"), 3);
  doc->OnRequestCacheData(7, 1, reinterpret_cast<const BYTE*>("two"), 3);
  EXPECT_EQ(Page(7, 2)->pageData, "cached");
  EXPECT_EQ(Page(7, 1)->pageData, "one");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ModuleDocTest, ActivePageAndAnimationCommandsMoveThePagePosition) {
  ReadyWithDoc7();
  Page(7, 3)->pageData = "held";
  Hear(Command(2, 7, 2, 0));
  events.clear();
  session.calls.clear();
  // Page 3 after page 2; its content is there, so nothing is requested.
  Hear(Command(2, 7, 3, 5));
  EXPECT_EQ(events, (std::vector<std::string>{"pagechanged 7 2 7 3", "gotopage 7 3 5"}));
  EXPECT_TRUE(Calls("request").empty());
  // A page the document lacks: the current page stays and no page is reported.
  events.clear();
  Hear(Command(2, 7, 99, 0));
  EXPECT_EQ(events, std::vector<std::string>{"pagechanged 7 3 7 " + kMax});
  EXPECT_EQ(doc->GetCurrentDoc()->currentPageIndex, 2);
  // The animation step keeps its low 16 bits; another document's step leaves 7 active.
  Hear(DocRecord(8, kLee, {1}));
  events.clear();
  Hear(Command(3, 8, 1, 70000));
  EXPECT_EQ(events, (std::vector<std::string>{"pagechanged 7 " + kMax + " 8 1", "gotopage 8 1 4464"}));
  EXPECT_EQ(doc->GetCurrentDoc()->id, 7u);
  // An unknown document: no active document afterwards, no page reported.
  events.clear();
  Hear(Command(2, 50, 1, 0));
  EXPECT_EQ(events, std::vector<std::string>{"pagechanged 8 1 " + kMax + " " + kMax});
  EXPECT_EQ(doc->GetCurrentDoc(), nullptr);
  // Requests for the page shown when its content is missing.
  session.calls.clear();
  Hear(Command(2, 7, 1, 0));
  EXPECT_EQ(Calls("request"), std::vector<std::string>{"request 7:1 p0 1"});
}

TEST_F(ModuleDocTest, SaveAnswersSayWhetherTheLocalUserSaved) {
  ReadyWithDoc7();
  Hear(Command(5, 7, 0, 0x400116), 0);
  Hear(Command(5, 7, 3, 12), 0);
  Hear(Command(5, 70, 0, 0), 0);
  Hear(Command(4, 7, 0, 0), 0);
  Hear(Command(5, 7, 0, 0).substr(0, 10), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"saved 7 1 1", "saved 7 0 0"}));
  EXPECT_EQ(doc->QueryDocByFileHandle(7)->savedOnServer, 0);
}

// ---- who may close, rename and erase ----

TEST_F(ModuleDocTest, OnlyTheOwnerAHostOrAPresenterClosesOrRenamesADocument) {
  struct Case {
    const char* what;
    long long sender;
    bool obeyed;
  };
  const std::vector<Case> cases = {
      {"its owner", kLee, true},           {"a host", kHost, true},        {"a presenter", kPresenter, true},
      {"another attendee", kOther, false}, {"someone unknown", 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadyWithDoc7();
    Hear(Rename(7, "renamed"), c.sender);
    Hear(Command(1, 7, 0, 0), c.sender);
    if (c.obeyed) {
      EXPECT_EQ(events, (std::vector<std::string>{"rename 7 renamed", "closed 7"}));
      EXPECT_EQ(doc->GetDocCount(), 0u);
    } else {
      EXPECT_TRUE(events.empty());
      ASSERT_EQ(doc->GetDocCount(), 1u);
      EXPECT_EQ(doc->QueryDocByFileHandle(7)->name, "talk.ppt");
      Hear(Command(1, 7, 0, 0), kLee);  // cleared for the next case
    }
  }
  // Names of 1 to 255 bytes, of the rename kind, for a known document.
  ReadyWithDoc7();
  Hear(Rename(7, std::string(256, 'n')), kLee);
  Hear(Rename(7, ""), kLee);
  Hear(Rename(7, "other kind", 2), kLee);
  Hear(Rename(8, "unknown"), kLee);
  Hear(Rename(7, std::string(255, 'n')), kLee);
  EXPECT_EQ(events, std::vector<std::string>{"rename 7 " + std::string(255, 'n')});
}

TEST_F(ModuleDocTest, OnlyTheAnnotationsOwnerAHostOrAPresenterErasesIt) {
  struct Case {
    const char* what;
    int64_t removed;
    long long sender;
    bool obeyed;
  };
  const std::vector<Case> cases = {
      {"its sender", 500, kLee, true},
      {"the attendee its record names as owner", 500, kOther, false},
      {"the sender by its low 32 bits", 501, kMe, true},
      {"the owner named by the server", 502, kOther, true},
      {"a host", 500, kHost, true},
      {"a presenter", 500, kPresenter, true},
      {"another attendee", 502, kLee, false},
      {"an ID not on the page, reported all the same", 777, kOther, true},
      {"a page clear from an attendee", 0, kLee, false},
      {"a page clear from a presenter", 0, kPresenter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadyWithDoc7();
    Hear(Rect(500, 7, 1, kOther), kLee);  // a forged owner: Lee sent it
    Hear(Rect(501, 7, 1, static_cast<uint32_t>(kMe)), kMe);
    Hear(Rect(502, 7, 1, kOther), 0);  // relayed by the server with its owner
    events.clear();
    Hear(Eraser(900, c.removed, 7, 1), c.sender);
    std::vector<std::string> left = {"6:500", "6:501", "6:502"};
    if (c.obeyed && c.removed == 0) left.clear();
    if (c.obeyed && c.removed != 0)
      left.erase(std::remove(left.begin(), left.end(), "6:" + std::to_string(c.removed)), left.end());
    EXPECT_EQ(Kinds(Page(7, 1)), left);
    EXPECT_EQ(events, c.obeyed ? std::vector<std::string>{"removeanno 7 1 " + std::to_string(c.removed)}
                               : std::vector<std::string>{});
    Hear(Command(1, 7, 0, 0), kLee);
  }
  // An eraser for a page the module does not hold does nothing.
  ReadyWithDoc7();
  Hear(Eraser(900, 0, 7, 9), kHost);
  EXPECT_TRUE(events.empty());
}

TEST_F(ModuleDocTest, ThePrivilegeStrategyCanLetAnAttendeeCloseRenameAndErase) {
  FakeMeeting meeting;
  auto room = std::make_unique<RoomImpl>(*facade, &meeting);
  Singleton<ModuleDoc>::release();
  doc = Singleton<ModuleDoc>::instance();
  ASSERT_TRUE(doc->Init(&session, room.get(), doc));
  ReadyWithDoc7();
  Hear(Rect(500, 7, 1, kLee));
  events.clear();
  const auto attempt = [&] {
    Hear(Eraser(900, 500, 7, 1), kOther);
    Hear(Eraser(901, 0, 7, 2), kOther);
    Hear(Rename(7, "mine now"), kOther);
    Hear(Command(1, 7, 0, 0), kOther);
  };
  attempt();
  EXPECT_TRUE(events.empty());
  PrvgStrategy* strategy = room->Privileges();
  strategy->SetGranted(ModuleDoc::kPrvgAnnoErase, 8, 1);
  strategy->SetGranted(ModuleDoc::kPrvgDocRename, 8, 1);
  strategy->SetGranted(ModuleDoc::kPrvgDocClose, 8, 1);
  attempt();
  EXPECT_EQ(events, (std::vector<std::string>{"removeanno 7 1 500", "removeanno 7 2 0", "rename 7 mine now",
                                              "closed 7"}));
  room.reset();
}

// ---- receiving annotations ----

TEST_F(ModuleDocTest, FloatingPointAnnotationsWinOverTheirIntegerTwins) {
  ReadyWithDoc7();
  Hear(TextF(42, 7, 1));
  Hear(Text(42, 7, 1, "int"));  // dropped
  Hear(Rect(43, 7, 1));
  Hear(RectF(43, 7, 1));  // replaces the integer one
  Hear(LineEx(44, 7, 1));
  Hear(LineF(44, 7, 1));   // a line with ends stays
  Hear(LineEx(44, 7, 1));  // dropped: the float line is there
  Hear(PointerF(45, 7, 2));
  Hear(PointerEx(45, 7, 2));  // dropped
  EXPECT_EQ(Kinds(Page(7, 1)), (std::vector<std::string>{"19:42", "20:43", "8:44", "21:44"}));
  EXPECT_EQ(Kinds(Page(7, 2)), std::vector<std::string>{"17:45"});
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[1].substr(0, 17), "anno 7 1 k=6 id=4");
  EXPECT_EQ(events[2].substr(0, 18), "anno 7 1 k=20 id=4");
  // A pointer mark goes with the next annotation on its page; a pen without points is dropped.
  Hear(PenEx(46, 7, 2, kLee, 0, 0));
  Hear(Wire().common(2051, 47, 7, 2, kLee).u32(0).u8(1).u32(0).b);
  EXPECT_EQ(Kinds(Page(7, 2)), std::vector<std::string>{"17:45"});
  Hear(PointerEx(48, 7, 2));
  EXPECT_EQ(Kinds(Page(7, 2)), std::vector<std::string>{"9:48"});
  // Unknown pages and kinds without a rule store nothing.
  Hear(Rect(49, 7, 9));
  RtAnnoBase plain;
  EXPECT_EQ(doc->ReceiveAnno(&plain, 7, 1), 0);
  EXPECT_EQ(doc->ReceiveAnno(nullptr, 7, 1), 0);
  EXPECT_EQ(events.size(), 7u);
}

TEST_F(ModuleDocTest, AStrokeInStepsGrowsByEachPiece) {
  ReadyWithDoc7();
  Hear(PenEx(60, 7, 1, kLee, 3, 1));
  Hear(PenEx(60, 7, 1, kLee, 15, 2, 3));
  Hear(PenEx(60, 7, 1, kLee, 4, 2, 18));
  Hear(PenEx(60, 7, 1, kLee, 1, 3, 22));
  Hear(PenEx(61, 7, 1, kLee, 2, 2));  // an add without its begin: reported, not stored
  ASSERT_EQ(Page(7, 1)->annos.size(), 1u);
  const auto* stroke = static_cast<RtAnnoFreepenEx*>(Page(7, 1)->annos.front());
  EXPECT_EQ(stroke->stepType, 0);
  ASSERT_EQ(stroke->points.size(), 23u);
  for (int i = 0; i < 23; ++i) ASSERT_EQ(stroke->points[i].y, 2 * i);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_NE(events[1].find("step=2 n=15"), std::string::npos);  // the piece, not the stroke
}

TEST_F(ModuleDocTest, AFloatingPointAddPieceBecomesACurveWhenItHasThreeTo256Points) {
  ReadyWithDoc7();
  const std::vector<POINT_F> add = {{0, 0}, {10, 20}, {20, 0}, {30, 20}, {40, 0}};
  Hear(PenF(70, 7, 1, {{-2, -2}, {-1, -1}}, 1));
  Hear(PenF(70, 7, 1, add, 2));
  Hear(PenF(70, 7, 1, {{50, 50}}, 3));
  const auto* stroke = static_cast<RtAnnoFreepenF*>(Page(7, 1)->annos.front());
  ASSERT_EQ(stroke->points.size(), 2u + 101u + 1u);
  EXPECT_EQ(stroke->stepType, 0);
  EXPECT_EQ(stroke->points[2].x, 0);
  EXPECT_EQ(stroke->points[102].x, 40);
  EXPECT_EQ(stroke->points[103].y, 50);
  for (size_t i = 3; i < 102; ++i) {  // the middle points are not among them as such
    EXPECT_FALSE(stroke->points[i].x == 10 && stroke->points[i].y == 20) << i;
  }
  // Two points and 300 points join unsmoothed.
  std::vector<POINT_F> many;
  for (int i = 0; i < 300; ++i) many.push_back({static_cast<float>(i), 1});
  Hear(PenF(71, 7, 2, {{0, 0}}, 1));
  Hear(PenF(71, 7, 2, {{1, 1}, {2, 2}}, 2));
  Hear(PenF(71, 7, 2, many, 2));
  const auto* other = static_cast<RtAnnoFreepenF*>(Page(7, 2)->annos.front());
  ASSERT_EQ(other->points.size(), 1u + 2u + 300u);
  EXPECT_EQ(other->points[2].x, 2);
  EXPECT_EQ(other->points[302].x, 299);
}

// ---- the local user's commands ----

TEST_F(ModuleDocTest, OpeningADocumentTakesTheOldestHandleAndRefillsThePool) {
  Register();
  EXPECT_EQ(doc->OpenDoc("/tmp/slides/talk.ppt"), nullptr);  // no handle yet
  EXPECT_TRUE(Calls("send2svr").empty());
  for (uint32 h : {301u, 302u, 303u}) Hear(Grant(h), 0);
  RtDocument* opened = doc->OpenDoc("/tmp/slides/talk.ppt");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->name, "talk.ppt");
  EXPECT_EQ(opened->id, 301u);
  EXPECT_EQ(opened->ownerId, kMe);
  EXPECT_EQ(doc->Handles().count(), 2);
  EXPECT_EQ(Calls("send2svr").size(), 3u);
  EXPECT_EQ(doc->OpenDoc("/tmp/other.ppt"), nullptr);
  EXPECT_EQ(doc->GetDocCount(), 0u);  // listed when its upload ends
  ASSERT_TRUE(doc->DocTranslateEnd(301, 0));
  RtDocument* slash = doc->OpenDoc("/tmp/dir/");
  ASSERT_NE(slash, nullptr);
  EXPECT_EQ(slash->name, "");
  EXPECT_EQ(doc->OpenDoc(""), nullptr);
  // A document of the server: the caller's, named after the file part.
  std::unique_ptr<RtDocument> server(doc->OpenDoc_server("files/plan.pdf"));
  EXPECT_EQ(server->name, "plan.pdf");
  EXPECT_EQ(server->id, 0u);
  EXPECT_EQ(doc->OpenDoc_server(""), nullptr);
}

TEST_F(ModuleDocTest, GoingToAPageMovesThePositionAndResetsThePageLeftBackwards) {
  ReadyWithDoc7();
  Hear(DocRecord(9, kLee, {0, 1, 2, 3, 4, 5}));
  ASSERT_TRUE(doc->GotoPage(9, 4, 0));
  doc->QueryPageByPageId(9, 4)->aniStep = 2;
  doc->QueryPageByPageId(9, 3)->aniStep = 6;
  events.clear();
  session.calls.clear();
  ASSERT_TRUE(doc->GotoPage(9, 3, 0));
  EXPECT_EQ(Page(9, 4)->aniStep, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"pagechanged 9 4 9 3", "gotopage 9 3 6"}));
  EXPECT_EQ(session.calls, std::vector<std::string>{"request 9:3 p0 1"});
  // Forwards the page left keeps its step.
  ASSERT_TRUE(doc->GotoPage(9, 5, 0));
  EXPECT_EQ(Page(9, 3)->aniStep, 6);
  // A negative page is page 0; shown to everybody it is multicast.
  session.calls.clear();
  ASSERT_TRUE(doc->GotoPage(9, 0xFFFFFFFF, 1));
  EXPECT_EQ(session.calls,
            (std::vector<std::string>{"request 9:0 p0 1", Multicast(Command(2, 9, 0, 0), 1, 0)}));
  EXPECT_EQ(doc->GetCurrentDoc()->currentPageIndex, 0);
  // An unknown document: false, no active document.
  EXPECT_FALSE(doc->GotoPage(50, 1, 0));
  EXPECT_EQ(doc->GetCurrentDoc(), nullptr);
  // The owner of the page shown has the cache deliver it first.
  Hear(DocRecord(10, kMe, {1}));
  session.calls.clear();
  ASSERT_TRUE(doc->GotoPage(10, 1, 1));
  EXPECT_EQ(session.calls, (std::vector<std::string>{"first 10:1", "request 10:1 p0 1",
                                                     Multicast(Command(2, 10, 1, 0), 1, 0)}));
}

TEST_F(ModuleDocTest, AnimationRenameSaveWhiteboardAndCloseSendTheirRecords) {
  EXPECT_FALSE(doc->GotoAnimation(7, 3, 1, 1));
  EXPECT_FALSE(doc->SaveToServer(7));
  EXPECT_FALSE(doc->CreateWb("board", 0));
  ReadyWithDoc7();
  Hear(DocRecord(8, kMe, {1}));
  session.calls.clear();
  EXPECT_TRUE(doc->GotoAnimation(7, 3, 70000, 1));
  EXPECT_TRUE(doc->GotoAnimation(7, 3, 70000, 0));
  EXPECT_EQ(Page(7, 3)->aniStep, 70000);
  EXPECT_FALSE(doc->DocRename(7, ""));
  EXPECT_FALSE(doc->DocRename(7, std::string(256, 'x')));
  EXPECT_FALSE(doc->DocRename(7, "talk.ppt"));
  EXPECT_FALSE(doc->DocRename(70, "x"));
  EXPECT_TRUE(doc->DocRename(7, "plan"));
  EXPECT_TRUE(doc->SaveToServer(70));
  EXPECT_TRUE(doc->CreateWb("board", 0));
  EXPECT_TRUE(doc->CreateWb("", 1));
  EXPECT_TRUE(doc->CloseDoc(7, 5));
  EXPECT_TRUE(doc->CloseDoc(8, 0));
  EXPECT_FALSE(doc->CloseDoc(70, 0));
  EXPECT_EQ(session.calls, (std::vector<std::string>{
                               Multicast(Command(3, 7, 3, 4464), 1, 0),
                               Multicast(Rename(7, "plan"), 1, 1),
                               "send2svr 1 1 " + Command(4, 70, 0, 0) + " 0",
                               "send2svr 1 1 " + Wire().head(519).u64(kMe).s16("Kim").s16("board").b + " 0",
                               "send2svr 1 1 " + Wire().head(520).u64(kMe).s16("Kim").s16("").b + " 0",
                               Multicast(Command(1, 7, 0, 1), 1, 1),
                               "cancel 8",  // the own document's pages leave the cache first
                               Multicast(Command(1, 8, 0, 0), 1, 1),
                           }));
  // Until the close comes back the documents stay.
  EXPECT_EQ(doc->GetDocCount(), 2u);
  EXPECT_EQ(doc->QueryDocByFileHandle(7)->name, "talk.ppt");
  // A refused multicast is a failure.
  session.result = 1;
  EXPECT_FALSE(doc->CloseDoc(7, 0));
  EXPECT_FALSE(doc->DocRename(7, "again"));
  std::vector<RtDocument*> mine = {nullptr}, others;
  doc->GetDocByOwner(kMe, mine, others);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[1]->id, 8u);
  ASSERT_EQ(others.size(), 1u);
}

TEST_F(ModuleDocTest, TheFacadesDocumentOperationsReachTheModule) {
  ReadyWithDoc7();
  std::unique_ptr<RtDocument> server(facade->DocOpen_server("a/b.txt"));
  EXPECT_EQ(server->name, "b.txt");
  EXPECT_TRUE(facade->DocGotoPage(7, 2, 0));
  EXPECT_EQ(facade->DocGetCurrentDoc(), doc->QueryDocByFileHandle(7));
  EXPECT_TRUE(facade->DocRename(7, "new"));
  RtAnnoRect rect;
  rect.pageId = 2;
  EXPECT_TRUE(facade->DocAddAnnotation(7, 0, &rect));
  EXPECT_TRUE(facade->DocRemoveAllAnnotation(7, 2));
  EXPECT_TRUE(facade->DocClose(7, 0));
  EXPECT_EQ(Calls("multicast").size(), 4u);
}

// ---- the local user's annotations ----

TEST_F(ModuleDocTest, AnAnnotationIsStampedKeptAndSentWithItsTwin) {
  ReadyWithDoc7();
  Hear(PointerF(5, 7, 1));
  session.calls.clear();
  events.clear();
  RtAnnoRectF rect;
  rect.docId = 7;
  rect.pageId = 1;
  rect.rect = {10.9f, -3.7f, 20.2f, 5.5f};
  rect.color = 3;
  RtAnnoText text;
  text.docId = 7;
  text.pageId = 2;
  text.text = "hi";
  // The page argument is not consulted: the annotation's own page counts.
  ASSERT_TRUE(doc->AddAnnotation(7, 99, &rect));
  ASSERT_TRUE(doc->AddAnnotationEx(7, 1, &text));
  const long long high = static_cast<long long>(static_cast<unsigned long long>(kMe) << 32);
  EXPECT_EQ(rect.ownerId, kMe);
  EXPECT_EQ(rect.id() & ~0xFFFFFFFFLL, high);
  EXPECT_EQ(text.id(), rect.id() + 1);  // the same millisecond
  EXPECT_EQ(Kinds(Page(7, 1)), std::vector<std::string>{"20:" + std::to_string(rect.id())});  // the mark went
  EXPECT_EQ(Kinds(Page(7, 2)), std::vector<std::string>{"4:" + std::to_string(text.id())});
  const std::string ids =
      " id=" + std::to_string(rect.id()) + " doc=7 page=1 owner=" + std::to_string(kMe & 0xFFFFFFFF);
  EXPECT_EQ(SentAnnos(),
            (std::vector<std::string>{
                "k=20" + ids + " rect=10.8999996,-3.70000005,20.2000008,5.5 color=00000003 size=0 mark=0",
                "k=6" + ids + " rect=10,-3,20,5 color=00000003 size=0 mark=0",
                "k=4 id=" + std::to_string(text.id()) + " doc=7 page=2 owner=" +
                    std::to_string(kMe & 0xFFFFFFFF) + " color=00000000 font=0 rect=0,0,0,0 text=hi mark=0",
            }));
  EXPECT_TRUE(events.empty());
  // The stored copy is the module's.
  rect.rect.left = 0;
  EXPECT_EQ(static_cast<RtAnnoRectF*>(Page(7, 1)->annos.front())->rect.left, 10.9f);
}

TEST_F(ModuleDocTest, RefusedAnnotationsLeaveThePageAndTheSessionAlone) {
  ReadyWithDoc7();
  RtAnnoFreepen empty;
  empty.docId = 7;
  empty.pageId = 1;
  RtAnnoRect elsewhere;
  elsewhere.docId = 7;
  elsewhere.pageId = 9;
  RtAnnoBase plain;
  plain.pageId = 1;
  EXPECT_FALSE(doc->AddAnnotation(7, 1, nullptr));
  EXPECT_FALSE(doc->AddAnnotation(70, 1, &elsewhere));
  EXPECT_FALSE(doc->AddAnnotation(7, 1, &elsewhere));
  EXPECT_FALSE(doc->AddAnnotation(7, 1, &empty));
  EXPECT_FALSE(doc->AddAnnotation(7, 1, &plain));
  EXPECT_TRUE(session.calls.empty());
  EXPECT_TRUE(Page(7, 1)->annos.empty());
  // A pen's colour loses its top byte, in the application's object too.
  RtAnnoFreepen pen;
  pen.pageId = 1;
  pen.color = 0xFF123456;
  pen.points = {{1, 2}};
  ASSERT_TRUE(doc->AddAnnotation(7, 1, &pen));
  EXPECT_EQ(pen.color, 0x123456u);
  // Not ready: nothing is kept, nothing sent or queued, and the answer is a failure.
  Reconnect();
  session.calls.clear();
  RtAnnoRect rect;
  rect.pageId = 2;
  RtAnnoFreepenEx begin;
  begin.pageId = 2;
  begin.stepType = 1;
  begin.points = {{1, 1}};
  EXPECT_FALSE(doc->AddAnnotation(7, 2, &rect));
  EXPECT_FALSE(doc->AddAnnotation(7, 2, &begin));
  EXPECT_FALSE(doc->RemoveAnnotation(7, 1, &pen));
  EXPECT_FALSE(doc->RemoveAllAnnotation(7, 1));
  EXPECT_TRUE(Page(7, 2)->annos.empty());
  EXPECT_EQ(doc->StepPenEx(), nullptr);
  Register();
  clock.AdvanceMs(2000);
  HeartBeat();
  EXPECT_TRUE(SentAnnos().empty());
}

TEST_F(ModuleDocTest, PointerMarksGoOutAtMostEvery50Ms) {
  ReadyWithDoc7();
  clock.AdvanceMs(100);  // the tick count starts with the clock
  const auto pointer = [&](RtAnnoBase& a) {
    a.pageId = 1;
    return doc->AddAnnotation(7, 1, &a);
  };
  RtAnnoPointerEx first, soon, later;
  RtAnnoPointerF floatSoon;
  EXPECT_TRUE(pointer(first));
  clock.AdvanceMs(50);
  EXPECT_FALSE(pointer(soon));
  EXPECT_FALSE(pointer(floatSoon));
  RtAnnoPointer plain;
  EXPECT_TRUE(pointer(plain));  // the plain mark is never held back
  clock.AdvanceMs(1);
  EXPECT_TRUE(pointer(later));
  EXPECT_NE(soon.id(), 0);  // stamped all the same
  EXPECT_EQ(Kinds(Page(7, 1)), std::vector<std::string>{"9:" + std::to_string(later.id())});
  EXPECT_EQ(SentAnnos().size(), 3u);
}

// ---- strokes in steps ----

class ModuleDocStepsTest : public ModuleDocTest {
 protected:
  template <class Pen>
  BOOL Step(Pen& pen, int stepType, int points, float x0 = 0) {
    pen.docId = 7;
    pen.pageId = 1;
    pen.stepType = stepType;
    pen.points.clear();
    for (int i = 0; i < points; ++i)
      pen.points.push_back({static_cast<decltype(pen.points[0].x)>(x0 + i), 0});
    return doc->AddAnnotation(7, 1, &pen);
  }
  // "<kind> step=<s> n=<points>" of each stroke record sent.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    for (const std::string& a : SentAnnos()) {
      const size_t step = a.find(" step=");
      const size_t n = a.find(" n=");
      out.push_back(a.substr(0, a.find(' ')) + a.substr(step, 7) + a.substr(n, a.find(' ', n + 1) - n));
    }
    return out;
  }
};

TEST_F(ModuleDocStepsTest, IntegerStrokesGoOutAtFifteenPointsAfterAnIdleSecondAndAtTheEnd) {
  ReadyWithDoc7();
  RtAnnoFreepenEx pen;
  ASSERT_TRUE(Step(pen, 1, 1));
  const long long id = pen.id();
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(Step(pen, 2, 1, static_cast<float>(i + 1)));
  EXPECT_EQ(pen.id(), id);
  EXPECT_EQ(Records(), std::vector<std::string>{"k=16 step=1 n=1"});
  clock.AdvanceMs(999);
  HeartBeat();
  EXPECT_EQ(Records().size(), 1u);
  clock.AdvanceMs(1);
  HeartBeat();
  EXPECT_EQ(Records(), (std::vector<std::string>{"k=16 step=1 n=1", "k=16 step=2 n=14"}));
  // The fifteenth point sends at once.
  session.calls.clear();
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(Step(pen, 2, 1));
  EXPECT_EQ(Records(), std::vector<std::string>{"k=16 step=2 n=15"});
  // Three more and the end: one add of three, one end of its first point.
  session.calls.clear();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Step(pen, 2, 1));
  ASSERT_TRUE(Step(pen, 3, 2, 100));
  EXPECT_EQ(Records(), (std::vector<std::string>{"k=16 step=2 n=3", "k=16 step=3 n=1"}));
  const auto* copy = static_cast<RtAnnoFreepenEx*>(Page(7, 1)->annos.front());
  EXPECT_EQ(copy->points.size(), 1u + 14u + 15u + 3u + 1u);
  EXPECT_EQ(copy->points.back().x, 100);
  EXPECT_EQ(copy->stepType, 0);
  EXPECT_EQ(doc->StepPenEx(), nullptr);
  // Without a stroke in progress adds and ends do nothing; whole strokes and empty begins too.
  session.calls.clear();
  EXPECT_TRUE(Step(pen, 2, 3));
  EXPECT_TRUE(Step(pen, 3, 1));
  EXPECT_TRUE(Step(pen, 0, 3));
  EXPECT_TRUE(Step(pen, 1, 0));
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(Page(7, 1)->annos.size(), 1u);
}

TEST_F(ModuleDocStepsTest, AnEndWithoutPointsSendsOnlyThePendingAdd) {
  ReadyWithDoc7();
  RtAnnoFreepenEx pen;
  ASSERT_TRUE(Step(pen, 1, 2));
  ASSERT_TRUE(Step(pen, 2, 4));
  ASSERT_TRUE(Step(pen, 3, 0));
  EXPECT_EQ(Records(), (std::vector<std::string>{"k=16 step=1 n=2", "k=16 step=2 n=4"}));
  EXPECT_EQ(static_cast<RtAnnoFreepenEx*>(Page(7, 1)->annos.front())->stepType, 0);
}

TEST_F(ModuleDocStepsTest, FloatBatchesAreThinnedAndCarryTheTimeSinceTheLastSend) {
  ReadyWithDoc7();
  RtAnnoFreepenF pen;
  ASSERT_TRUE(Step(pen, 1, 1));
  clock.AdvanceMs(5000);
  ASSERT_TRUE(Step(pen, 2, 255, 1));  // collinear, every point different
  ASSERT_TRUE(Step(pen, 2, 254, 1000));
  ASSERT_TRUE(Step(pen, 2, 1, 2000));  // the same millisecond as the last send
  const std::vector<std::string> sent = SentAnnos();
  ASSERT_EQ(sent.size(), 6u);  // begin and two batches, each with its twin
  EXPECT_NE(sent[2].find("k=18"), std::string::npos);
  EXPECT_NE(sent[2].find("delay=2000 n=2 pts=1,0;255,0;"), std::string::npos) << sent[2];
  EXPECT_NE(sent[3].find("k=16"), std::string::npos);
  EXPECT_NE(sent[3].find("n=2 pts=1,0;255,0;"), std::string::npos) << sent[3];
  EXPECT_NE(sent[4].find("delay=0 n=2"), std::string::npos) << sent[4];
  // An idle second sends with a delay of 1000 whatever the time since.
  session.calls.clear();
  clock.AdvanceMs(1500);
  ASSERT_TRUE(Step(pen, 2, 3, 5000));
  clock.AdvanceMs(1000);
  HeartBeat();
  const std::vector<std::string> idle = SentAnnos();
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_NE(idle[0].find("delay=1000 n=3"), std::string::npos) << idle[0];
}

// ---- removes ----

TEST_F(ModuleDocTest, RemovesNameTheAnnotationsOwnPageAndLeaveTheModulesCopy) {
  ReadyWithDoc7();
  RtAnnoRect rect;
  rect.docId = 7;
  rect.pageId = 2;
  ASSERT_TRUE(doc->AddAnnotation(7, 2, &rect));
  session.calls.clear();
  ASSERT_TRUE(doc->RemoveAnnotation(7, 1, &rect));
  ASSERT_TRUE(doc->RemoveAnnotation(7, 1, &rect));
  ASSERT_TRUE(doc->RemoveAllAnnotation(7, 3));
  EXPECT_FALSE(doc->RemoveAnnotation(7, 9, &rect));
  EXPECT_FALSE(doc->RemoveAnnotation(7, 1, nullptr));
  EXPECT_FALSE(doc->RemoveAllAnnotation(8, 1));
  const std::vector<std::string> sent = SentAnnos();
  ASSERT_EQ(sent.size(), 3u);
  const std::string target = " removed=" + std::to_string(rect.id()) + " mark=1";
  EXPECT_NE(sent[0].find("doc=7 page=2 owner=0" + target), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find(target), std::string::npos);
  EXPECT_NE(sent[2].find("doc=7 page=3 owner=0 removed=0 mark=1"), std::string::npos) << sent[2];
  // Two removes in one millisecond differ by one.
  const auto idOf = [](const std::string& s) { return std::stoll(s.substr(s.find("id=") + 3)); };
  EXPECT_EQ(idOf(sent[1]), idOf(sent[0]) + 1);
  EXPECT_EQ(Page(7, 2)->annos.size(), 1u);
}

// ---- the upload ----

class ModuleDocUploadTest : public ModuleDocTest {
 protected:
  // Opens a document for upload under handle 300 and adds pages with content "c<id>".
  RtDocument* Upload(const std::vector<uint32_t>& pages) {
    Hear(Grant(300), 0);
    RtDocument* up = doc->OpenDoc("deck.ppt");
    EXPECT_TRUE(up);
    if (!up) return nullptr;
    EXPECT_TRUE(doc->DocTranslateBegin(up->id));
    for (uint32_t p : pages) AddPage(up->id, p);
    return up;
  }
  BOOL AddPage(DWORD docId, uint32_t p) {
    std::string title = "t", full = "f", ani = "a", comment = "c", data = "c" + std::to_string(p);
    return doc->DocTranslataData(docId, p, 1024, 768, 32, title, full, ani, comment, data);
  }
};

TEST_F(ModuleDocUploadTest, AnUploadStoresEachPageAndAnnouncesTheDocumentAtItsEnd) {
  Register();
  RtDocument* up = Upload({1, 2, 0xFFFFFFFF});
  ASSERT_TRUE(up);
  EXPECT_FALSE(AddPage(301, 4));
  ASSERT_TRUE(doc->DocTranslateEnd(300, 1));
  EXPECT_EQ(doc->Translating(), nullptr);
  EXPECT_EQ(up->pages[2]->name, "-1");
  EXPECT_EQ(Calls("sendcache"), (std::vector<std::string>{"sendcache 300:1 c1 1", "sendcache 300:2 c2 1",
                                                          "sendcache 300:4294967295 c4294967295 1"}));
  const std::vector<std::string> docs = Calls("multicast " + std::to_string(kDocChannel) + " 1 ");
  ASSERT_EQ(docs.size(), 1u);
  CDataPackage* expected = nullptr;
  ASSERT_TRUE(encode(up, expected));
  EXPECT_EQ(docs[0], Multicast(Take(expected), 1, 0));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0],
            "opened 300 type=0 owner=" + std::to_string(kMe) + " saved=0 pages=1,2,4294967295 name=deck.ppt");
  EXPECT_EQ(events[1].substr(0, 34), "pageready 300 1 1024x768 bits=32 s");
  EXPECT_EQ(doc->QueryDocByFileHandle(300), up);
  EXPECT_FALSE(doc->DocTranslateEnd(300, 1));  // no upload under way
}

TEST_F(ModuleDocUploadTest, ContentTheCacheRefusesIsStoredAgainAndKeptUntilTaken) {
  Register();
  session.blockResult = 1;
  RtDocument* up = Upload({1, 2});
  ASSERT_TRUE(up);
  EXPECT_FALSE(up->pages[0]->dataSent);
  session.blockResult = 0;
  session.calls.clear();
  ASSERT_TRUE(doc->DocTranslateEnd(300, 1));
  EXPECT_TRUE(up->pages[0]->dataSent);
  EXPECT_TRUE(up->pages[1]->dataSent);
  EXPECT_EQ(Calls("sendcache").size(), 2u);
  EXPECT_TRUE(doc->FailoverData().empty());
  // Refused at the end as well: the content waits for a registration whose cache takes it.
  Hear(Grant(400), 0);
  RtDocument* second = doc->OpenDoc("two.ppt");
  ASSERT_TRUE(second);
  session.blockResult = 1;
  ASSERT_TRUE(AddPage(400, 1));
  ASSERT_TRUE(doc->DocTranslateEnd(400, 1));
  EXPECT_EQ(doc->Translating(), nullptr);  // announced all the same
  ASSERT_EQ(doc->FailoverData().size(), 1u);
  Reconnect();
  Register(0x1000, true);  // the cache still refuses
  ASSERT_EQ(doc->FailoverData().size(), 1u);
  Reconnect();
  session.blockResult = 0;
  CSimpleResource channel;
  channel.m_strDesc = "GEN_SESS_DEF_CHANN_A";
  channel.m_dwValue = kDocChannel;
  doc->OnRegisterConfirm(0x1000, &channel, 1, nullptr);  // no file block
  ASSERT_EQ(doc->FailoverData().size(), 1u);
  EXPECT_FALSE(second->pages[0]->dataSent);
  Reconnect();
  session.calls.clear();
  Register(0x1000, true);
  EXPECT_TRUE(doc->FailoverData().empty());
  EXPECT_TRUE(second->pages[0]->dataSent);
  EXPECT_EQ(Calls("sendcache"), std::vector<std::string>{"sendcache 400:1 c1 1"});
}

TEST_F(ModuleDocUploadTest, AFailedConversionCancelsAndDiscardsTheDocument) {
  Register();
  ASSERT_TRUE(Upload({1}));
  session.calls.clear();
  EXPECT_TRUE(doc->DocTranslateEnd(300, 0));
  EXPECT_EQ(session.calls, std::vector<std::string>{"cancel 300"});
  EXPECT_EQ(doc->Translating(), nullptr);
  EXPECT_EQ(doc->GetDocCount(), 0u);
}

// ---- registering again ----

// The application side of the failover tests: it holds every document it was told of and reads
// it whenever it likes, dropping it only when told the document closed.
class HoldingApp : public DocEventText {
 public:
  using DocEventText::DocEventText;
  void OnDocOpened(RtDocument* d) override {
    held[d->id] = d;
    DocEventText::OnDocOpened(d);
  }
  void OnDocClosed(unsigned int docId) override {
    if (held.count(docId)) Touch(held[docId]);  // still there while it is being closed
    held.erase(docId);
    DocEventText::OnDocClosed(docId);
  }
  void TouchAll() {
    for (auto& [id, d] : held) Touch(d);
  }
  std::map<unsigned, RtDocument*> held;

 private:
  static void Touch(RtDocument* d) {
    size_t sum = d->name.size();
    for (const RtPage* p : d->pages) {
      sum += p->annos.size();
      for (const RtAnnoBase* a : p->annos) sum += static_cast<size_t>(a->type());
    }
    EXPECT_LT(sum, 100000u);
  }
};

class ModuleDocFailoverTest : public ModuleDocTest {
 protected:
  void SetUp() override {
    ModuleDocTest::SetUp();
    facade->SetDocEvent(&app);
  }
  HoldingApp app{[this](const std::string& line) { events.push_back(line); }};
};

TEST_F(ModuleDocFailoverTest, WithoutAFailoverEveryDocumentGoesAndTheApplicationIsToldFirst) {
  Register();
  Hear(DocRecord(5, kMe, {1}));
  Hear(DocRecord(6, kLee, {1}));
  Hear(Rect(50, 5, 1));
  Hear(Command(2, 5, 1, 0));
  Reconnect();
  session.calls.clear();
  events.clear();
  Register(0, true);
  EXPECT_EQ(events, (std::vector<std::string>{"closed 5", "closed 6", "joinconfirm 1"}));
  EXPECT_TRUE(app.held.empty());
  EXPECT_EQ(doc->GetDocCount(), 0u);
  EXPECT_EQ(doc->GetCurrentDoc(), nullptr);
  EXPECT_TRUE(Calls("multicast").empty());
  EXPECT_EQ(Calls("owner"), (std::vector<std::string>{"owner 5 1 0", "owner 6 0 4294967295"}));
}

TEST_F(ModuleDocFailoverTest, AfterAFailoverTheOwnDocumentsAreAnnouncedAgainAndTheOthersGo) {
  Register();
  Hear(DocRecord(5, kMe, {1, 2}));
  Hear(DocRecord(6, kLee, {1}));
  Hear(PenEx(51, 5, 1, static_cast<uint32_t>(kMe), 2, 1), kMe);  // its end never came
  Hear(Text(52, 5, 1, "note"));
  Hear(Rect(53, 5, 1));
  Hear(Command(2, 5, 2, 3));
  // The session registers the module again after the server failed over, with no drop between
  // (a drop would clear the active document).
  session.calls.clear();
  events.clear();
  Register(0x1000, true);
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].substr(0, 9), "opened 5 ");
  EXPECT_EQ(events[1].substr(0, 13), "pageready 5 1");
  EXPECT_EQ(events[2].substr(0, 18), "anno 5 1 k=16 id=5");
  EXPECT_EQ(events[5].substr(0, 13), "pageready 5 2");
  EXPECT_EQ(events[6], "closed 6");
  EXPECT_EQ(events[7], "joinconfirm 1");
  app.TouchAll();
  EXPECT_EQ(app.held.size(), 1u);
  const std::vector<std::string> sent = Calls("multicast");
  ASSERT_EQ(sent.size(), 5u);
  CDataPackage* record = nullptr;
  ASSERT_TRUE(encode(doc->QueryDocByFileHandle(5), record));
  EXPECT_EQ(sent[0], Multicast(Take(record), 1, 0));
  EXPECT_EQ(sent[1], Multicast(PenEx(51, 5, 1, static_cast<uint32_t>(kMe), 2, 0), 1, 0));  // whole now
  EXPECT_EQ(sent[2], Multicast(Text(52, 5, 1, "note"), 1, 0));
  EXPECT_EQ(sent[4], Multicast(Command(2, 5, 2, 3), 1, 0));
  EXPECT_EQ(Calls("owner"), (std::vector<std::string>{"owner 5 1 1", "owner 6 0 4294967295"}));
  EXPECT_EQ(doc->GetDocCount(), 1u);
}

TEST_F(ModuleDocFailoverTest, AnOwedUploadSurvivesTheRegistrationAndIsAnnouncedThen) {
  Register();
  Hear(Grant(300), 0);
  RtDocument* up = doc->OpenDoc("deck.ppt");
  ASSERT_TRUE(up);
  std::string t, f, a, c, data = "content";
  ASSERT_TRUE(doc->DocTranslataData(300, 1, 10, 10, 24, t, f, a, c, data));
  // The announcement is refused: the document is listed and shown, its announcement owed.
  session.result = 1;
  ASSERT_TRUE(doc->DocTranslateEnd(300, 1));
  ASSERT_EQ(app.held.count(300), 1u);
  EXPECT_EQ(doc->Translating(), up);
  session.result = 0;
  Reconnect();
  session.calls.clear();
  events.clear();
  Register(0, true);
  // Not dropped, not reported twice: announced again by the end of its upload.
  app.TouchAll();
  EXPECT_EQ(doc->QueryDocByFileHandle(300), up);
  EXPECT_EQ(doc->Translating(), nullptr);
  EXPECT_EQ(events.front(),
            "pageready 300 1 10x10 bits=24 step=0 data=7#" + Digest("content", 7) + " title=");
  EXPECT_EQ(events.back(), "joinconfirm 1");
  ASSERT_EQ(Calls("multicast").size(), 1u);
  // Closed by its close coming back, the application told before it goes.
  Hear(Command(1, 300, 0, 0), kMe);
  EXPECT_TRUE(app.held.empty());
}

}  // namespace
TEST_F(ModuleDocTest, IdentifiersMadeWithinOneMillisecondStayDistinctAndRising) {
  ReadyWithDoc7();
  // The clock stands still: every identifier below is made in the same millisecond.
  std::vector<long long> adds;
  for (int i = 0; i < 5; ++i) adds.push_back(doc->newId());
  for (size_t i = 1; i < adds.size(); ++i) EXPECT_EQ(adds[i], adds[i - 1] + 1) << i;
  const long long firstRemove = doc->newDeleteId();
  EXPECT_EQ(doc->newDeleteId(), firstRemove + 1);
  EXPECT_EQ(doc->newDeleteId(), firstRemove + 2);
  // The counters are apart: the adds go on from their own last value.
  EXPECT_EQ(doc->newId(), adds.back() + 1);
}

}  // namespace corvane_test
