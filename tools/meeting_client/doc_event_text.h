// The document events as text lines, for the meeting client's output and the tests that compare
// what two engines saw: one line per IDocEvent call, with the whole content of what it carries
// (long point lists and page content as a count and a digest, names last as they may hold
// spaces).
//
// Threads: the engine main thread (the events'). Header only.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/include/doc_event.h"

namespace corvane_test {

// FNV-1a of bytes, as 16 hexadecimal digits.
inline std::string Digest(const void* data, size_t len) {
  uint64_t h = 14695981039346656037ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof(out), "%016" PRIx64, h);
  return out;
}

inline std::string Num(double v) {
  char out[32];
  std::snprintf(out, sizeof(out), "%.9g", v);
  return out;
}

template <class P>
std::string PointsText(const P& points) {
  std::string text = "n=" + std::to_string(points.size());
  if (points.size() > 8) {
    std::string all;
    for (const auto& p : points) all += Num(p.x) + "," + Num(p.y) + ";";
    return text + " pts#" + Digest(all.data(), all.size());
  }
  text += " pts=";
  for (const auto& p : points) text += Num(p.x) + "," + Num(p.y) + ";";
  return text;
}

template <class R>
std::string RectText(const R& r) {
  return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}

// "k=<kind> id=<id> doc=<doc> page=<page> owner=<owner>" and the kind's fields.
inline std::string AnnoText(RtAnnoBase* a) {
  if (!a) return "null";
  std::string t = "k=" + std::to_string(a->type()) + " id=" + std::to_string(a->id()) +
                  " doc=" + std::to_string(a->docId) + " page=" + std::to_string(a->pageId) +
                  " owner=" + std::to_string(a->ownerId);
  const auto hex = [](uint32_t v) {
    char out[16];
    std::snprintf(out, sizeof(out), "%08x", v);
    return std::string(out);
  };
  if (auto* p = static_cast<RtAnnoPointerEx*>(a->GetInterface(RtAnnoType_PointerEx)))
    t += " pt=" + Num(p->point.x) + "," + Num(p->point.y) + " shape=" + std::to_string(p->pointType);
  else if (auto* q = static_cast<RtAnnoPointer*>(a->GetInterface(RtAnnoType_Pointer)))
    t += " pt=" + Num(q->point.x) + "," + Num(q->point.y);
  if (auto* p = static_cast<RtAnnoPointerF*>(a->GetInterface(RtAnnoType_PointerF)))
    t += " pt=" + Num(p->point.x) + "," + Num(p->point.y) + " shape=" + std::to_string(p->pointType);
  if (auto* p = static_cast<RtAnnoFreepen*>(a->GetInterface(RtAnnoType_Freepen))) {
    t += " color=" + hex(p->color) + " size=" + std::to_string(p->lineSize) +
         " hl=" + std::to_string(p->highlight);
    if (auto* s = static_cast<RtAnnoFreepenEx*>(a->GetInterface(RtAnnoType_FreepenEx)))
      t += " step=" + std::to_string(s->stepType);
    t += " " + PointsText(p->points);
  }
  if (auto* p = static_cast<RtAnnoFreepenF*>(a->GetInterface(RtAnnoType_FreepenF)))
    t += " color=" + hex(p->color) + " size=" + std::to_string(p->lineSize) +
         " hl=" + std::to_string(p->highlight) + " step=" + std::to_string(p->stepType) +
         " delay=" + std::to_string(p->delay) + " " + PointsText(p->points);
  if (auto* c = static_cast<RtAnnoCleaner*>(a->GetInterface(RtAnnoType_Cleaner)))
    t += " removed=" + std::to_string(c->removedId);
  if (auto* x = static_cast<RtAnnoText*>(a->GetInterface(RtAnnoType_Text)))
    t += " color=" + hex(x->color) + " font=" + std::to_string(x->fontSize) + " rect=" + RectText(x->rect) +
         " text=" + x->text;
  if (auto* x = static_cast<RtAnnoTextF*>(a->GetInterface(RtAnnoType_TextF)))
    t += " color=" + hex(x->color) + " font=" + std::to_string(x->fontSize) + " rect=" + RectText(x->rect) +
         " text=" + x->text;
  if (auto* b = static_cast<RtAnnoCircle*>(a->GetInterface(RtAnnoType_Circle)))
    t += " rect=" + RectText(b->rect) + " color=" + hex(b->color) + " size=" + std::to_string(b->lineSize);
  if (auto* b = static_cast<RtAnnoRect*>(a->GetInterface(RtAnnoType_Rect)))
    t += " rect=" + RectText(b->rect) + " color=" + hex(b->color) + " size=" + std::to_string(b->lineSize);
  if (auto* b = static_cast<RtAnnoLine*>(a->GetInterface(RtAnnoType_Line))) {
    t += " rect=" + RectText(b->rect) + " color=" + hex(b->color) + " size=" + std::to_string(b->lineSize);
    if (auto* e = static_cast<RtAnnoLineEx*>(a->GetInterface(RtAnnoType_LineEx)))
      t += " end=" + std::to_string(e->lineType);
  }
  if (auto* b = static_cast<RtAnnoRectF*>(a->GetInterface(RtAnnoType_RectF)))
    t += " rect=" + RectText(b->rect) + " color=" + hex(b->color) + " size=" + std::to_string(b->lineSize);
  if (auto* b = static_cast<RtAnnoLineF*>(a->GetInterface(RtAnnoType_LineF)))
    t += " rect=" + RectText(b->rect) + " color=" + hex(b->color) + " size=" + std::to_string(b->lineSize) +
         " end=" + std::to_string(b->lineType);
  return t;
}

inline std::string PageText(const RtPage* p) {
  if (!p) return "null";
  return std::to_string(p->id) + " " + std::to_string(p->width) + "x" + std::to_string(p->height) +
         " bits=" + std::to_string(p->imageBitCount) + " step=" + std::to_string(p->aniStep) +
         " data=" + std::to_string(p->pageData.size()) + "#" +
         Digest(p->pageData.data(), p->pageData.size()) + " title=" + p->titleText;
}

// Every event as one line, handed to out.
class DocEventText : public IDocEvent {
 public:
  explicit DocEventText(std::function<void(const std::string&)> out) : m_out(std::move(out)) {}

  void OnDocJoinConfirm(unsigned char ok) override { m_out("joinconfirm " + std::to_string(ok)); }
  void OnDocOpened(RtDocument* d) override {
    std::string pages;
    for (const RtPage* p : d->pages) pages += (pages.empty() ? "" : ",") + std::to_string(p->id);
    m_out("opened " + std::to_string(d->id) + " type=" + std::to_string(d->type) +
          " owner=" + std::to_string(d->ownerId) + " saved=" + std::to_string(d->savedOnServer) +
          " pages=" + pages + " name=" + d->name);
  }
  void OnDocClosed(unsigned int docId) override { m_out("closed " + std::to_string(docId)); }
  void OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) override {
    m_out("gotopage " + std::to_string(docId) + " " + std::to_string(pageId) + " " + std::to_string(step));
  }
  void OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char mine) override {
    m_out("saved " + std::to_string(docId) + " " + std::to_string(ok) + " " + std::to_string(mine));
  }
  void OnDocPageReady(unsigned int docId, RtPage* page) override {
    m_out("pageready " + std::to_string(docId) + " " + PageText(page));
  }
  void OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) override {
    m_out("anno " + std::to_string(docId) + " " + std::to_string(pageId) + " " + AnnoText(anno));
  }
  void OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) override {
    m_out("removeanno " + std::to_string(docId) + " " + std::to_string(pageId) + " " +
          std::to_string(annoId));
  }
  void OnDocRename(unsigned int docId, const std::string& name) override {
    m_out("rename " + std::to_string(docId) + " " + name);
  }
  void OnPageChanged(unsigned int a, unsigned int b, unsigned int c, unsigned int d) override {
    m_out("pagechanged " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
          std::to_string(d));
  }

 private:
  std::function<void(const std::string&)> m_out;
};

}  // namespace corvane_test
