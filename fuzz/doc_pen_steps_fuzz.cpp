// Pen strokes in steps from another attendee, through the receiving module and its smoothing:
// arbitrary steps of an integer stroke (kind 16) and a floating-point stroke (kind 18) with any
// step type and any points (NaN, infinities and the float range's ends included). Checked
// against a model of the stored strokes: a begin or whole stroke stores its points, an add joins
// its points (a floating-point add of 3 to 256 points as 101 curve points from its first point to
// its last), an end joins its points and makes the stroke whole; pieces without points change
// nothing. Input: steps of a byte (bit 0 the kind, bits 1 and 2 the step type), a 16-bit point
// count (little-endian, at most what the input still holds) and 8 bytes per point.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr long long kIdEx = 100;
constexpr long long kIdF = 200;

void Hear(ModuleDoc& doc, RtAnnoBase& anno) {
  CDataPackage* pkg = nullptr;
  Check(encode(&anno, pkg));
  const std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  doc.OnBroadcast(262, 7, 0x303, reinterpret_cast<const BYTE*>(bytes.data()),
                  static_cast<DWORD>(bytes.size()));
}

template <class Pen>
Pen* Stored(ModuleDoc& doc, long long id) {
  RtPage* page = doc.QueryPageByPageId(1, 1);
  Check(page != nullptr);
  for (RtAnnoBase* a : page->annos)
    if (a->id() == id) return static_cast<Pen*>(a->GetInterface(Pen::kType));
  return nullptr;
}

// Equal points (finite: -0 and 0 are the same place).
bool Same(const POINT_F& a, const POINT_F& b) {
  return a.x == b.x && a.y == b.y;
}

// What the model expects of a stroke: stored or not, its point count, whether it is whole.
struct Model {
  bool stored = false;
  size_t points = 0;
  bool whole = false;
  void Step(int stepType, size_t n, bool curve) {
    if (n == 0) return;
    if (stepType == 0 || stepType == 1) {
      stored = true;
      points = n;
      whole = stepType == 0;
    } else if (stored && stepType == 2) {
      points += curve && n >= 3 && n <= 256 ? 101 : n;
    } else if (stored && stepType == 3) {
      points += n;
      whole = true;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  CThreadManager::Instance();
  Singleton<UserMgr>::instance()->m_myInfo.llUserID = 5;
  auto* doc = new ModuleDoc;
  auto* shared = new RtDocument;
  shared->id = 1;
  shared->ownerId = 7;
  shared->pages.push_back(new RtPage);
  shared->pages[0]->id = 1;
  doc->AddDoc(shared);
  Model ex, fl;
  size_t at = 0;
  while (at + 3 <= size) {
    const bool isFloat = data[at] & 1;
    const int stepType = (data[at] >> 1) & 3;
    size_t n = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    n = std::min(n, (size - at) / 8);
    if (isFloat) {
      RtAnnoFreepenF step;
      step.m_id = kIdF;
      step.docId = step.pageId = 1;
      step.stepType = stepType;
      bool finite = true;
      for (size_t i = 0; i < n; ++i, at += 8) {
        POINT_F p;
        std::memcpy(&p.x, data + at, 4);
        std::memcpy(&p.y, data + at + 4, 4);
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        step.points.push_back(p);
      }
      const RtAnnoFreepenF* before = Stored<RtAnnoFreepenF>(*doc, kIdF);
      const size_t from = before ? before->points.size() : 0;
      Hear(*doc, step);
      fl.Step(stepType, n, true);
      const RtAnnoFreepenF* stroke = Stored<RtAnnoFreepenF>(*doc, kIdF);
      Check((stroke != nullptr) == fl.stored);
      if (!stroke) continue;
      Check(stroke->points.size() == fl.points);
      Check((stroke->stepType == 0) == fl.whole);
      if (stepType == 2 && n >= 3 && n <= 256 && finite && before) {
        Check(Same(stroke->points[from], step.points.front()));
        Check(Same(stroke->points.back(), step.points.back()));
      }
    } else {
      RtAnnoFreepenEx step;
      step.m_id = kIdEx;
      step.docId = step.pageId = 1;
      step.stepType = stepType;
      for (size_t i = 0; i < n; ++i, at += 8) {
        tagPOINT p;
        std::memcpy(&p.x, data + at, 4);
        std::memcpy(&p.y, data + at + 4, 4);
        step.points.push_back(p);
      }
      Hear(*doc, step);
      ex.Step(stepType, n, false);
      const RtAnnoFreepenEx* stroke = Stored<RtAnnoFreepenEx>(*doc, kIdEx);
      Check((stroke != nullptr) == ex.stored);
      if (!stroke) continue;
      Check(stroke->points.size() == ex.points);
      Check((stroke->stepType == 0) == ex.whole);
    }
  }
  delete doc;
  Singleton<UserMgr>::release();
  return 0;
}
