// IDocEvent: document events, raised by the document module on the heartbeat thread. The
// records stay owned by the module. The slot order is part of the interface.
#pragma once

#include <string>

#include "document_records.h"

class IDocEvent {
 public:
  virtual void OnDocJoinConfirm(unsigned char ok) = 0;
  virtual void OnDocOpened(RtDocument* doc) = 0;
  virtual void OnDocClosed(unsigned int docId) = 0;
  virtual void OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) = 0;
  virtual void OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) = 0;
  virtual void OnDocPageReady(unsigned int docId, RtPage* page) = 0;
  virtual void OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) = 0;
  virtual void OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) = 0;
  virtual void OnDocRename(unsigned int docId, const std::string& name) = 0;
  virtual void OnPageChanged(unsigned int a, unsigned int b, unsigned int c, unsigned int d) = 0;

 protected:
  ~IDocEvent() = default;
};
