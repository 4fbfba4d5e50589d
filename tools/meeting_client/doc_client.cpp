// doc_client: one whole engine (the facade, its room on a direct meeting facade, and the
// document module the room binds) in one process, driven by a line protocol, so that the
// document meeting tests can hold meetings of several engines. Commands arrive on standard
// input, one a line; each is answered "ok <command> <result>" (some with more, below); every
// document event goes to standard output as "doc <event>" (doc_event_text.h).
//
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//   wb <name> <once>                            a whiteboard from the server
//   upload <name> <pages> <bytes>               opens, converts and uploads a document of that many
//                                               pages, each of bytes bytes: "ok upload <doc ID>"
//   upload-swf <name> <file>...                 uploads a document whose pages are those SWF files,
//                                               page IDs 0 to n - 1, sizes from each file's header
//                                               (1024 x 768 for a compressed one): "ok upload-swf <doc ID>"
//   goto <doc> <page> <sync> | step <doc> <page> <step> <sync>
//   anno <doc> <page> <kind> <a> <b>            an annotation of kind (1 to 9, 17, 19 to 21) with
//                                               values from a and b: "ok anno <result> <annotation>"
//   pen <doc> <page> <16|18> <step type> <n> <x0>  a stroke step of n points from x0
//   erase <doc> <page> <annotation ID> | clear <doc> <page>
//   rename <doc> <name> | close <doc> <delete on server> | save <doc>
//   dump <doc> <page>                           "page <doc> <page> <annotation>" for each annotation
//                                               the module keeps there, then the answer
//   role <user ID> <role>                       asks the server to give a user in the room that role
//                                               (bits as in user_info.h): "ok role 1" once asked
//   quit
//
// The client keeps every document it was told of until it is told the document closed, and
// reads it whenever asked: the engine may free nothing the application may hold.
//
// Threads: everything on the main thread, which pumps the engine between reads.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/doc_event_text.h"

namespace {

using corvane_test::Out;

// The events as lines, and the documents the application holds.
class Events : public corvane_test::DocEventText {
 public:
  Events() : DocEventText([](const std::string& line) { Out("doc " + line); }) {}
  void OnDocOpened(RtDocument* d) override {
    docs[d->id] = d;
    DocEventText::OnDocOpened(d);
  }
  void OnDocClosed(unsigned int docId) override {
    DocEventText::OnDocClosed(docId);
    docs.erase(docId);
  }
  std::map<unsigned, RtDocument*> docs;
};

template <class A>
A* Place(A* a, DWORD doc, DWORD page) {
  a->docId = doc;
  a->pageId = page;
  return a;
}

// A circle, rectangle or line of 10 by 10 from x, y.
template <class B>
B* Box(B* box, DWORD doc, DWORD page, int x, int y) {
  box->rect = {x, y, x + 10, y + 10};
  box->color = 0x00FF00;
  box->lineSize = 2;
  return Place(box, doc, page);
}

// An annotation of a kind with values taken from a and b (the cleaner: a is the annotation it
// removes); null for kinds without one here.
RtAnnoBase* MakeAnno(int kind, DWORD doc, DWORD page, long long a, long long b) {
  const int x = static_cast<int>(a), y = static_cast<int>(b);
  const float fx = static_cast<float>(x) + 0.25f, fy = static_cast<float>(y) + 0.5f;
  switch (kind) {
    case RtAnnoType_Pointer: {
      auto* p = Place(new RtAnnoPointer, doc, page);
      p->point = {x, y};
      return p;
    }
    case RtAnnoType_Freepen: {
      auto* p = Place(new RtAnnoFreepen, doc, page);
      p->color = 0xAB112233;
      p->lineSize = 3;
      p->points = {{x, y}, {x + 1, y + 2}, {x + 3, y + 1}};
      return p;
    }
    case RtAnnoType_Cleaner: {
      auto* p = Place(new RtAnnoCleaner, doc, page);
      p->removedId = a;
      return p;
    }
    case RtAnnoType_Text: {
      auto* p = Place(new RtAnnoText, doc, page);
      p->color = 0x11;
      p->fontSize = 14;
      p->rect = {x, y, x + 100, y + 20};
      p->text = "note " + std::to_string(x);
      return p;
    }
    case RtAnnoType_Circle:
      return Box(new RtAnnoCircle, doc, page, x, y);
    case RtAnnoType_Rect:
      return Box(new RtAnnoRect, doc, page, x, y);
    case RtAnnoType_Line:
      return Box(new RtAnnoLine, doc, page, x, y);
    case RtAnnoType_LineEx: {
      auto* p = Box(new RtAnnoLineEx, doc, page, x, y);
      p->lineType = 3;
      return p;
    }
    case RtAnnoType_PointerEx: {
      auto* p = Place(new RtAnnoPointerEx, doc, page);
      p->point = {x, y};
      p->pointType = 2;
      return p;
    }
    case RtAnnoType_PointerF: {
      auto* p = Place(new RtAnnoPointerF, doc, page);
      p->point = {fx, fy};
      p->pointType = 1;
      return p;
    }
    case RtAnnoType_TextF: {
      auto* p = Place(new RtAnnoTextF, doc, page);
      p->color = 0x22;
      p->fontSize = 9;
      p->rect = {fx, fy, fx + 50, fy + 10};
      p->text = "float note";
      return p;
    }
    case RtAnnoType_RectF: {
      auto* p = Place(new RtAnnoRectF, doc, page);
      p->rect = {fx, fy, fx + 5, fy + 5};
      p->color = 0x0000FF;
      p->lineSize = 1;
      return p;
    }
    case RtAnnoType_LineF: {
      auto* p = Place(new RtAnnoLineF, doc, page);
      p->rect = {fx, fy, fx + 7, fy - 7};
      p->color = 0xFF0000;
      p->lineSize = 4;
      p->lineType = 1;
      return p;
    }
    default:
      return nullptr;
  }
}

class Client {
 public:
  ~Client() { Close(); }

  // Handles one command line; false: quit.
  bool Command(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string result = "-1";
    const auto answer = [&](long long v) { result = std::to_string(v); };
    if (cmd == "join") {
      std::string server, meeting, name, password;
      long long user = 0;
      int role = 8;
      in >> server >> meeting >> user >> name >> role >> password;
      answer(Join(server, meeting, user, name, role, password));
    } else if (cmd == "quit") {
      Out("ok quit 0");
      return false;
    } else if (!m_facade) {
      // nothing joined yet
    } else if (cmd == "wb") {
      std::string name;
      int once = 0;
      in >> name >> once;
      answer(m_facade->DocNewWhiteboard(name, once));
    } else if (cmd == "upload") {
      std::string name;
      int pages = 0;
      size_t bytes = 0;
      in >> name >> pages >> bytes;
      answer(Upload(name, pages, bytes));
    } else if (cmd == "upload-swf") {
      std::string name, file;
      std::vector<std::string> files;
      in >> name;
      while (in >> file) files.push_back(file);
      answer(UploadSwf(name, files));
    } else if (cmd == "goto" || cmd == "step") {
      DWORD doc = 0, page = 0;
      int step = 0, sync = 0;
      in >> doc >> page;
      if (cmd == "step") in >> step;
      in >> sync;
      answer(cmd == "goto" ? m_facade->DocGotoPage(doc, page, sync)
                           : m_facade->DocGotoAnimation(doc, page, step, sync));
    } else if (cmd == "anno") {
      DWORD doc = 0, page = 0;
      int kind = 0;
      long long a = 0, b = 0;
      in >> doc >> page >> kind >> a >> b;
      std::unique_ptr<RtAnnoBase> anno(MakeAnno(kind, doc, page, a, b));
      const BOOL rv = anno ? m_facade->DocAddAnnotation(doc, page, anno.get()) : FALSE;
      result = std::to_string(rv) + " " + corvane_test::AnnoText(anno.get());
    } else if (cmd == "pen") {
      DWORD doc = 0, page = 0;
      int kind = 0, stepType = 0, n = 0, x0 = 0;
      in >> doc >> page >> kind >> stepType >> n >> x0;
      answer(Pen(doc, page, kind, stepType, n, x0));
    } else if (cmd == "erase") {
      DWORD doc = 0, page = 0;
      long long id = 0;
      in >> doc >> page >> id;
      RtAnnoBase target;
      target.m_id = id;
      target.docId = doc;
      target.pageId = page;
      answer(m_facade->DocRemoveAnnotation(doc, page, &target));
    } else if (cmd == "clear") {
      DWORD doc = 0, page = 0;
      in >> doc >> page;
      answer(m_facade->DocRemoveAllAnnotation(doc, page));
    } else if (cmd == "rename") {
      DWORD doc = 0;
      std::string name;
      in >> doc >> name;
      answer(m_facade->DocRename(doc, name));
    } else if (cmd == "close") {
      DWORD doc = 0;
      int del = 0;
      in >> doc >> del;
      answer(m_facade->DocClose(doc, del));
    } else if (cmd == "save") {
      DWORD doc = 0;
      in >> doc;
      answer(m_facade->DocSaveToServer(doc));
    } else if (cmd == "role") {
      long long user = 0;
      DWORD role = 0;
      in >> user >> role;
      answer(m_room->SwitchRole(user, role));
    } else if (cmd == "dump") {
      DWORD doc = 0, page = 0;
      in >> doc >> page;
      answer(Dump(doc, page));
    }
    Out("ok " + cmd + " " + result);
    return true;
  }

 private:
  int Join(const std::string& server, const std::string& meetingId, long long user, const std::string& name,
           int role, const std::string& password) {
    if (m_facade) return -1;
    // The facade with the room made here, on a direct meeting facade.
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    m_facade = Singleton<CorvaneImpl>::instance();
    SetRoomMaker(maker);
    m_meeting = CreateMeeting(1, 0);
    if (!m_meeting) return -2;
    m_room = std::make_unique<RoomImpl>(*m_facade, m_meeting);
    m_facade->SetRoomPort(m_room.get());
    m_facade->SetDocEvent(&m_events);
    Config* config = Singleton<Config>::instance();
    config->m_initParam.strAlbAddress = "http://" + server;
    config->m_initParam.strConfId = meetingId;
    config->m_initParam.strConfPassword = password;
    config->m_initParam.llUserId = user;
    config->m_myRoster.m_llUserId = static_cast<uint64>(user);
    config->m_myRoster.m_strUserName = name;
    config->m_myRoster.m_dwRole = static_cast<DWORD>(role);
    return m_facade->Join() ? 0 : 1;
  }

  long long Upload(const std::string& name, int pages, size_t bytes) {
    RtDocument* doc = m_facade->DocOpen(name);
    if (!doc) return -1;
    const DWORD id = doc->id;
    m_facade->DocTranslateBegin(id);
    for (int p = 1; p <= pages; ++p) {
      std::string title = "title " + std::to_string(p), full = "text of page " + std::to_string(p), ani = "",
                  comment = "";
      std::string data(bytes, static_cast<char>('a' + p % 26));
      for (size_t i = 0; i < data.size(); i += 97) data[i] = static_cast<char>(i / 97);
      m_facade->DocTranslataData(id, static_cast<DWORD>(p), 1024, 768, 24, title, full, ani, comment, data);
    }
    return m_facade->DocTranslateEnd(id, 1) ? static_cast<long long>(id) : -1;
  }

  // An uncompressed SWF's stage size in pixels from its header's rectangle (twips / 20).
  static void SwfSize(const std::string& swf, int& width, int& height) {
    width = 1024;
    height = 768;
    if (swf.size() < 9 || swf.compare(0, 3, "FWS") != 0) return;
    size_t bit = 8 * 8;
    auto bits = [&](int n) {
      int64_t v = 0;
      for (int i = 0; i < n && bit / 8 < swf.size(); ++i, ++bit)
        v = (v << 1) | ((static_cast<unsigned char>(swf[bit / 8]) >> (7 - bit % 8)) & 1);
      return v;
    };
    const int n = static_cast<int>(bits(5));
    auto sbits = [&]() {
      const int64_t v = bits(n);
      return n > 0 && (v >> (n - 1)) ? v - (int64_t{1} << n) : v;
    };
    const int64_t x0 = sbits(), x1 = sbits(), y0 = sbits(), y1 = sbits();
    if (x1 > x0 && y1 > y0) {
      width = static_cast<int>((x1 - x0) / 20);
      height = static_cast<int>((y1 - y0) / 20);
    }
  }

  long long UploadSwf(const std::string& name, const std::vector<std::string>& files) {
    std::vector<std::string> pages;
    for (const std::string& path : files) {
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) return -1;
      std::string data;
      char chunk[65536];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() < (64u << 20)) data.append(chunk, n);
      std::fclose(f);
      pages.push_back(data);
    }
    RtDocument* doc = pages.empty() ? nullptr : m_facade->DocOpen(name);
    if (!doc) return -1;
    const DWORD id = doc->id;
    m_facade->DocTranslateBegin(id);
    for (size_t p = 0; p < pages.size(); ++p) {
      int width = 0, height = 0;
      SwfSize(pages[p], width, height);
      std::string title = "title " + std::to_string(p), full, ani, comment;
      m_facade->DocTranslataData(id, static_cast<DWORD>(p), static_cast<DWORD>(width), static_cast<DWORD>(height), 24,
                                 title, full, ani, comment, pages[p]);
    }
    return m_facade->DocTranslateEnd(id, 1) ? static_cast<long long>(id) : -1;
  }

  BOOL Pen(DWORD doc, DWORD page, int kind, int stepType, int n, int x0) {
    // A wave, so that thinning keeps a good part of a floating-point batch.
    const auto y = [](int i) { return (i * 37) % 11; };
    if (kind == RtAnnoType_FreepenEx) {
      if (!m_penEx || stepType == 1) m_penEx = std::make_unique<RtAnnoFreepenEx>();
      Place(m_penEx.get(), doc, page);
      m_penEx->color = 0x445566;
      m_penEx->lineSize = 2;
      m_penEx->stepType = stepType;
      m_penEx->points.clear();
      for (int i = 0; i < n; ++i) m_penEx->points.push_back({x0 + i, y(x0 + i)});
      return m_facade->DocAddAnnotation(doc, page, m_penEx.get());
    }
    if (!m_penF || stepType == 1) m_penF = std::make_unique<RtAnnoFreepenF>();
    Place(m_penF.get(), doc, page);
    m_penF->color = 0x778899;
    m_penF->lineSize = 5;
    m_penF->stepType = stepType;
    m_penF->points.clear();
    for (int i = 0; i < n; ++i)
      m_penF->points.push_back({static_cast<float>(x0 + i) + 0.5f, static_cast<float>(y(x0 + i))});
    return m_facade->DocAddAnnotation(doc, page, m_penF.get());
  }

  int Dump(DWORD docId, DWORD pageId) {
    auto it = m_events.docs.find(docId);
    if (it == m_events.docs.end()) return -1;
    for (const RtPage* page : it->second->pages) {
      if (page->id != pageId) continue;
      for (RtAnnoBase* a : page->annos)
        Out("page " + std::to_string(docId) + " " + std::to_string(pageId) + " " + corvane_test::AnnoText(a));
      return static_cast<int>(page->annos.size());
    }
    return -1;
  }

  void Close() {
    if (!m_facade) return;
    m_facade->SetDocEvent(nullptr);
    m_facade->SetRoomPort(nullptr);
    m_room.reset();
    if (m_meeting) DestroyMeeting(m_meeting, 0);
    m_meeting = nullptr;
    Singleton<CorvaneImpl>::release();
    m_facade = nullptr;
  }

  CorvaneImpl* m_facade = nullptr;
  IMeeting* m_meeting = nullptr;
  std::unique_ptr<RoomImpl> m_room;
  Events m_events;
  std::unique_ptr<RtAnnoFreepenEx> m_penEx;  // the application's stroke objects, one per kind
  std::unique_ptr<RtAnnoFreepenF> m_penF;
};

}  // namespace

int main() {
  CThreadManager::Instance();
  auto client = std::make_unique<Client>();
  corvane_test::RunCommandLoop([&](const std::string& line) { return client->Command(line); });
  client.reset();
  corvane_test::SettleBeforeExit();
  return 0;
}
