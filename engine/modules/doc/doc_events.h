// DocEvents: the document module's events on their way to the application, through the facade's
// IDocEvent forwarders. Dropped while no facade exists (the facade drops them itself while the
// application has set no IDocEvent). Engine main thread only.
#pragma once

#include <string>

#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace DocEvents {

inline CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}
inline void JoinConfirm(unsigned char ok) {
  if (CorvaneImpl* f = Facade()) f->OnDocJoinConfirm(ok);
}
inline void Opened(RtDocument* doc) {
  if (CorvaneImpl* f = Facade()) f->OnDocOpened(doc);
}
inline void Closed(unsigned int docId) {
  if (CorvaneImpl* f = Facade()) f->OnDocClosed(docId);
}
inline void GotoPage(unsigned int docId, unsigned int pageId, int step) {
  if (CorvaneImpl* f = Facade()) f->OnDocGotoPage(docId, pageId, step);
}
inline void SavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) {
  if (CorvaneImpl* f = Facade()) f->OnDocSavedOnServer(docId, ok, savedByMyself);
}
inline void PageReady(unsigned int docId, RtPage* page) {
  if (CorvaneImpl* f = Facade()) f->OnDocPageReady(docId, page);
}
inline void ReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) {
  if (CorvaneImpl* f = Facade()) f->OnDocReceiveAnno(docId, pageId, anno);
}
inline void RemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) {
  if (CorvaneImpl* f = Facade()) f->OnDocRemoveAnno(docId, pageId, annoId);
}
inline void Rename(unsigned int docId, const std::string& name) {
  if (CorvaneImpl* f = Facade()) f->OnDocRename(docId, name);
}
inline void PageChanged(unsigned int prevDoc, unsigned int prevPage, unsigned int curDoc,
                        unsigned int curPage) {
  if (CorvaneImpl* f = Facade()) f->OnPageChanged(prevDoc, prevPage, curDoc, curPage);
}

}  // namespace DocEvents
