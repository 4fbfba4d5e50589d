// YWDocManager: the application's keeper of documents, pages and annotations, told of every
// document event before anyone else (YWDocManagerBase). Its tables come with the document
// subsystem; until then it keeps nothing. Main thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWDocManager final : public YWDocManagerBase {
 public:
  static YWDocManager* shareDocumentManager();
  // Makes the shared instance the bridge's document manager.
  static void install();

  void OnDocJoinConfirm(bool) override {}
  void OnDocOpened(const YWDocDocumentPtr&) override {}
  void OnDocClosed(uint32_t) override {}
  void OnDocGotoPage(uint32_t, uint32_t, int) override {}
  void OnDocGotoAnimation(uint32_t, uint32_t, int) override {}
  void OnDocSavedOnServer(uint32_t, bool, bool) override {}
  void OnDocPageReady(uint32_t, const YWDocPagePtr&) override {}
  void OnDocReceiveAnno(uint32_t, uint32_t, const YWAnnoBasePtr&) override {}
  void OnDocRemoveAnno(uint32_t, uint32_t, int64_t) override {}
};
