// The document model that crosses the interface by pointer: a shared document or whiteboard
// (RtDocument), its pages (RtPage) and the annotations drawn on them (RtAnnoBase and its
// fifteen kinds, told apart by their RtAnnoType code). Both the engine and the application
// compile these classes from this header; every operation is inline.
//
// Ownership: a document owns its pages, a page owns the annotations in its list, and the
// document module owns its documents. An object handed to the application by an event stays
// the module's: a document lives while it is in the module's list (OnDocClosed comes before
// it goes), a page and its annotations as long as their document. Annotations the application
// hands to the engine stay the application's; the engine stores copies (copy()).
//
// Threads: none of its own and no locks; everything happens on the engine main thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Page coordinates, origin at the top left.
struct tagPOINT {
  int32_t x = 0;
  int32_t y = 0;
};
struct tagRECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
struct POINT_F {
  float x = 0;
  float y = 0;
};

// The kind of an annotation; 10 to 15 and above 21 are unassigned.
enum RtAnnoType : int32_t {
  RtAnnoType_Base = 0,
  RtAnnoType_Pointer = 1,
  RtAnnoType_Freepen = 2,
  RtAnnoType_Cleaner = 3,
  RtAnnoType_Text = 4,
  RtAnnoType_Circle = 5,
  RtAnnoType_Rect = 6,
  RtAnnoType_Line = 7,
  RtAnnoType_LineEx = 8,
  RtAnnoType_PointerEx = 9,
  RtAnnoType_FreepenEx = 16,
  RtAnnoType_PointerF = 17,
  RtAnnoType_FreepenF = 18,
  RtAnnoType_TextF = 19,
  RtAnnoType_RectF = 20,
  RtAnnoType_LineF = 21,
};

// The root of the annotation kinds. Colours are 0x00BBGGRR (red in the low byte); line and
// font sizes are 8-bit.
class RtAnnoBase {
 public:
  virtual ~RtAnnoBase() = default;
  virtual RtAnnoType type() const { return RtAnnoType_Base; }
  // A new object of the same kind with every field but `reserved`; the caller owns it.
  virtual RtAnnoBase* copy() const { return Clone(*this); }
  // The object itself when it is of kind `code` or derives from it, else null: the down-cast by
  // code that callers use instead of a language cast.
  virtual RtAnnoBase* GetInterface(RtAnnoType code) { return code == RtAnnoType_Base ? this : nullptr; }

  RtAnnoBase() = default;
  long long id() const { return m_id; }

  // The annotation ID behind id(): the creating client's user ID in the high half and a
  // millisecond tick count in the low one, unique in the meeting.
  long long m_id = 0;
  uint32_t docId = 0;
  uint32_t pageId = 0;
  long long ownerId = 0;
  bool reserved = false;  // never set or read; copies have false

 protected:
  RtAnnoBase(const RtAnnoBase&) = default;
  RtAnnoBase& operator=(const RtAnnoBase&) = default;

  template <class T>
  static T* Clone(const T& self) {
    T* c = new T(self);
    c->reserved = false;
    return c;
  }
};

// Declares the three kind operations of a class whose code is Code and whose base is Base.
#define RT_ANNO_KIND(Class, Base, Code)                    \
 public:                                                   \
  static constexpr RtAnnoType kType = Code;                \
  Class() = default;                                       \
  RtAnnoType type() const override {                       \
    return Code;                                           \
  }                                                        \
  RtAnnoBase* copy() const override {                      \
    return Clone(*this);                                   \
  }                                                        \
  RtAnnoBase* GetInterface(RtAnnoType code) override {     \
    return code == Code ? this : Base::GetInterface(code); \
  }

// A pointer mark: the spot pointed at. It lives until the next annotation of its page.
class RtAnnoPointer : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoPointer, RtAnnoBase, RtAnnoType_Pointer)
  tagPOINT point;
};

// A pointer mark with a shape code, passed through unchanged.
class RtAnnoPointerEx : public RtAnnoPointer {
  RT_ANNO_KIND(RtAnnoPointerEx, RtAnnoPointer, RtAnnoType_PointerEx)
  uint8_t pointType = 0;
};

// A free pen stroke; highlight: a translucent highlighter stroke.
class RtAnnoFreepen : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoFreepen, RtAnnoBase, RtAnnoType_Freepen)
  std::vector<tagPOINT> points;
  uint32_t color = 0;
  uint8_t lineSize = 0;
  bool highlight = false;
};

// A free pen stroke sent in steps; stepType 0 whole stroke, 1 begin, 2 add, 3 end.
class RtAnnoFreepenEx : public RtAnnoFreepen {
  RT_ANNO_KIND(RtAnnoFreepenEx, RtAnnoFreepen, RtAnnoType_FreepenEx)
  int32_t stepType = 0;
};

// An eraser: removes the annotation removedId from its page, or every one when it is 0.
class RtAnnoCleaner : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoCleaner, RtAnnoBase, RtAnnoType_Cleaner)
  long long removedId = 0;
};

// A text box; text in UTF-8.
class RtAnnoText : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoText, RtAnnoBase, RtAnnoType_Text)
  uint32_t color = 0;
  uint8_t fontSize = 0;
  tagRECT rect;
  std::string text;
};

// An ellipse in its bounding rectangle.
class RtAnnoCircle : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoCircle, RtAnnoBase, RtAnnoType_Circle)
  tagRECT rect;
  uint32_t color = 0;
  uint8_t lineSize = 0;
};

class RtAnnoRect : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoRect, RtAnnoBase, RtAnnoType_Rect)
  tagRECT rect;
  uint32_t color = 0;
  uint8_t lineSize = 0;
};

// A straight line from rect's left,top to its right,bottom.
class RtAnnoLine : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoLine, RtAnnoBase, RtAnnoType_Line)
  tagRECT rect;
  uint32_t color = 0;
  uint8_t lineSize = 0;
};

// A line with an end style code, passed through unchanged.
class RtAnnoLineEx : public RtAnnoLine {
  RT_ANNO_KIND(RtAnnoLineEx, RtAnnoLine, RtAnnoType_LineEx)
  uint8_t lineType = 0;
};

// The floating-point kinds derive from the root, not from their integer twins (17 and 9, 18 and
// 16, 19 and 4, 20 and 6, 21 and 8). Their reserved32 fields start at 0, are copied and never
// travel.
class RtAnnoPointerF : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoPointerF, RtAnnoBase, RtAnnoType_PointerF)
  POINT_F point;
  uint8_t pointType = 0;
  uint32_t reserved32 = 0;
};

// A stroke in steps with floating-point points; delay: the milliseconds the sender took since
// its previous send (0 to 2000), for pacing the drawing.
class RtAnnoFreepenF : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoFreepenF, RtAnnoBase, RtAnnoType_FreepenF)
  std::vector<POINT_F> points;
  uint32_t color = 0;
  uint8_t lineSize = 0;
  bool highlight = false;
  int32_t stepType = 0;
  uint32_t delay = 0;
  uint32_t reserved32 = 0;
};

class RtAnnoTextF : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoTextF, RtAnnoBase, RtAnnoType_TextF)
  uint32_t color = 0;
  uint8_t fontSize = 0;
  struct {
    float left = 0, top = 0, right = 0, bottom = 0;
  } rect;
  std::string text;
  uint32_t reserved32 = 0;
};

class RtAnnoRectF : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoRectF, RtAnnoBase, RtAnnoType_RectF)
  struct {
    float left = 0, top = 0, right = 0, bottom = 0;
  } rect;
  uint32_t color = 0;
  uint8_t lineSize = 0;
  uint32_t reserved32 = 0;
};

// A line with an end style: start left,top, end right,bottom.
class RtAnnoLineF : public RtAnnoBase {
  RT_ANNO_KIND(RtAnnoLineF, RtAnnoBase, RtAnnoType_LineF)
  struct {
    float left = 0, top = 0, right = 0, bottom = 0;
  } rect;
  uint32_t color = 0;
  uint8_t lineSize = 0;
  uint8_t lineType = 0;
  uint32_t reserved32 = 0;
};

#undef RT_ANNO_KIND

// A page's annotations, oldest first, with an index by ID, by object and of the pointer marks
// beside the list, so that a page of thousands answers its lookups without a walk. Iterating
// yields the annotations in list order. The list does not own them (RtPage does).
class RtAnnoList {
  using List = std::list<RtAnnoBase*>;

 public:
  using const_iterator = List::const_iterator;
  const_iterator begin() const { return m_list.begin(); }
  const_iterator end() const { return m_list.end(); }
  size_t size() const { return m_list.size(); }
  bool empty() const { return m_list.empty(); }
  RtAnnoBase* front() const { return m_list.front(); }
  RtAnnoBase* back() const { return m_list.back(); }

  void push_back(RtAnnoBase* anno) {
    const uint64_t seq = m_nextSeq++;
    m_list.push_back(anno);
    m_byAnno[anno] = Entry{seq, std::prev(m_list.end())};
    m_byId[anno->id()].push_back(anno);
    if (IsPointer(anno)) m_pointers.emplace(seq, anno);
  }
  // Takes anno out of the list (it must be there); the caller keeps the object.
  void erase(RtAnnoBase* anno) {
    auto entry = m_byAnno.find(anno);
    if (entry == m_byAnno.end()) return;
    m_list.erase(entry->second.at);
    if (IsPointer(anno)) m_pointers.erase(entry->second.seq);
    // An ID's entry stays when it empties: IDs come back (a stroke sent again), and keeping it
    // saves two allocations; clear() drops them all.
    auto same = m_byId.find(anno->id());
    if (same != m_byId.end()) {
      std::vector<RtAnnoBase*>& list = same->second;
      list.erase(std::find(list.begin(), list.end(), anno));
    }
    m_byAnno.erase(entry);
  }
  void clear() {
    m_list.clear();
    m_byAnno.clear();
    m_byId.clear();
    m_pointers.clear();
  }
  // The oldest annotation with this ID (of this kind unless kind is RtAnnoType_Base), or null.
  RtAnnoBase* First(long long id, RtAnnoType kind = RtAnnoType_Base) const {
    auto same = m_byId.find(id);
    if (same == m_byId.end()) return nullptr;
    for (RtAnnoBase* a : same->second)
      if (kind == RtAnnoType_Base || a->type() == kind) return a;
    return nullptr;
  }
  // The oldest pointer mark, or null.
  RtAnnoBase* FirstPointer() const { return m_pointers.empty() ? nullptr : m_pointers.begin()->second; }
  // Whether a comes before b in the list (both in it).
  bool Before(const RtAnnoBase* a, const RtAnnoBase* b) const {
    return m_byAnno.at(const_cast<RtAnnoBase*>(a)).seq < m_byAnno.at(const_cast<RtAnnoBase*>(b)).seq;
  }
  bool Holds(const RtAnnoBase* anno) const { return m_byAnno.count(const_cast<RtAnnoBase*>(anno)) != 0; }

  static bool IsPointer(const RtAnnoBase* a) {
    const RtAnnoType t = a->type();
    return t == RtAnnoType_Pointer || t == RtAnnoType_PointerEx || t == RtAnnoType_PointerF;
  }

 private:
  struct Entry {
    uint64_t seq;  // the order of arrival, rising
    List::iterator at;
  };
  List m_list;
  std::unordered_map<RtAnnoBase*, Entry> m_byAnno;
  std::unordered_map<long long, std::vector<RtAnnoBase*>> m_byId;  // per ID, in list order
  std::map<uint64_t, RtAnnoBase*> m_pointers;                      // by arrival
  uint64_t m_nextSeq = 0;
};

// One page of a document; its content (pageData) comes from the file-block cache.
class RtPage {
 public:
  RtPage() = default;
  RtPage(const RtPage&) = delete;
  RtPage& operator=(const RtPage&) = delete;
  virtual ~RtPage() { removeAnnoAll(); }

  // Appends anno (the page takes it) after taking out the first older entry that is a pointer
  // mark, is anno itself (only unlinked), or has anno's kind and ID (deleted): a pointer mark
  // lives until the next annotation, and an annotation sent again replaces the earlier one.
  void appendAnno(RtAnnoBase* anno) {
    if (!anno) return;
    RtAnnoBase* out = annos.FirstPointer();
    const auto earlier = [&](RtAnnoBase* candidate) {
      if (candidate && (!out || annos.Before(candidate, out))) out = candidate;
    };
    earlier(annos.Holds(anno) ? anno : nullptr);
    earlier(annos.First(anno->id(), anno->type()));
    if (out) {
      annos.erase(out);
      if (out != anno) delete out;
    }
    annos.push_back(anno);
  }
  // Deletes the first annotation with this ID and returns the ID; 0 when there is none. ID 0
  // deletes every annotation and returns 0.
  long long removeAnno(long long id) {
    if (id == 0) {
      removeAnnoAll();
      return 0;
    }
    RtAnnoBase* anno = annos.First(id);
    if (!anno) return 0;
    annos.erase(anno);
    delete anno;
    return id;
  }
  void removeAnnoAll() {
    for (RtAnnoBase* a : annos) delete a;
    annos.clear();
  }

  uint32_t id = 0;  // unique within its document; the block of the document's cached file
  std::string name;
  signed char imageBitCount = 24;
  int16_t width = 0;
  int16_t height = 0;
  std::string thumbData;
  std::string fullTextData;
  std::string titleText;
  std::string linkUrlText;
  std::string aniConfig;  // the animation configuration, XML text
  int32_t aniStep = 0;
  std::string pageData;          // the content (SWF bytes); empty until it has arrived
  bool dataSent = false;         // the content was handed to the server's cache by the upload
  RtAnnoList annos;  // owned, oldest first
};

// A shared document or whiteboard.
class RtDocument {
 public:
  RtDocument() = default;
  RtDocument(const RtDocument&) = delete;
  RtDocument& operator=(const RtDocument&) = delete;
  virtual ~RtDocument() {
    for (RtPage* p : pages) delete p;
    pages.clear();
  }

  std::vector<RtPage*> pages;  // owned, in page order
  uint32_t id = 0;             // a file handle of the meeting's file-block cache
  int32_t type = 0;            // as received; 0 for a document made here
  std::string name;            // UTF-8
  long long ownerId = 0;
  uint8_t savedOnServer = 0;
  // The position in pages of the active page; negative or beyond the pages: none.
  int32_t currentPageIndex = 0;
};
