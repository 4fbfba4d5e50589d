// The document operations (IRoutine slots 69, 70 and 73 to 86): each goes to the document
// module through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"

namespace {
DocPortAccessor g_docPort = nullptr;
}  // namespace

void SetDocPortAccessor(DocPortAccessor accessor) {
  g_docPort = accessor;
}
DocPortAccessor GetDocPortAccessor() {
  return g_docPort;
}

IDocPort* CorvaneImpl::DocModule(const char* operation) {
  IDocPort* port = g_docPort ? g_docPort() : nullptr;
  if (!port) Waiting(operation, "document module");
  return port;
}

// slot 69
RtDocument* CorvaneImpl::DocOpen(const std::string& path) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->OpenDoc(path) : nullptr;
}

// slot 70
RtDocument* CorvaneImpl::DocOpen_server(const std::string& path) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->OpenDoc_server(path) : nullptr;
}

// slot 73
BOOL CorvaneImpl::DocNewWhiteboard(const std::string& name, BOOL once) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->CreateWb(name, once) : FALSE;
}

// slot 74: a page shown to everybody starts its video on a key frame.
BOOL CorvaneImpl::DocGotoPage(DWORD docId, DWORD pageId, BOOL sync) {
  if (sync) {
    if (m_pModules)
      m_pModules->VideoForceKeyFrame(0);
    else
      Waiting(__func__, "video module");
  }
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->GotoPage(docId, pageId, sync) : FALSE;
}

// slot 75
BOOL CorvaneImpl::DocGotoAnimation(DWORD docId, DWORD pageId, int step, BOOL sync) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->GotoAnimation(docId, pageId, step, sync) : FALSE;
}

// slot 76
BOOL CorvaneImpl::DocSaveToServer(DWORD docId) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->SaveToServer(docId) : FALSE;
}

// slot 77
BOOL CorvaneImpl::DocClose(DWORD docId, BOOL deleteOnServer) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->CloseDoc(docId, deleteOnServer) : FALSE;
}

// slot 78
BOOL CorvaneImpl::DocAddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->AddAnnotation(docId, pageId, anno) : FALSE;
}

// slot 79
BOOL CorvaneImpl::DocAddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->AddAnnotationEx(docId, pageId, anno) : FALSE;
}

// slot 80
BOOL CorvaneImpl::DocRemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->RemoveAnnotation(docId, pageId, anno) : FALSE;
}

// slot 81
BOOL CorvaneImpl::DocRemoveAllAnnotation(DWORD docId, DWORD pageId) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->RemoveAllAnnotation(docId, pageId) : FALSE;
}

// slot 82
BOOL CorvaneImpl::DocTranslateBegin(DWORD docId) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->DocTranslateBegin(docId) : FALSE;
}

// slot 83
BOOL CorvaneImpl::DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount,
                                   std::string& title, std::string& fullText, std::string& aniConfig,
                                   std::string& comment, std::string& pageData) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->DocTranslataData(docId, pageHandle, width, height, bitCount, title, fullText, aniConfig,
                                     comment, pageData)
             : FALSE;
}

// slot 84
BOOL CorvaneImpl::DocTranslateEnd(DWORD docId, BOOL success) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->DocTranslateEnd(docId, success) : FALSE;
}

// slot 85
RtDocument* CorvaneImpl::DocGetCurrentDoc() {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->GetCurrentDoc() : nullptr;
}

// slot 86
BOOL CorvaneImpl::DocRename(DWORD docId, const std::string& name) {
  IDocPort* doc = DocModule(__func__);
  return doc ? doc->DocRename(docId, name) : FALSE;
}
