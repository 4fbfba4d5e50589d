// IDocPort: the document module's operations as the facade forwards the application's document
// commands to them (IRoutine slots 69, 70 and 73 to 86). The module lives in a higher layer: it
// installs an accessor here (from its *_install.cpp unit), which makes the module on first use
// and returns its port; until then the facade's document operations answer failure.
//
// Threads: engine main thread only. The port and what it returns are the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"
#include "engine/include/document_records.h"

class IDocPort {
 public:
  virtual RtDocument* OpenDoc(const std::string& path) = 0;
  virtual RtDocument* OpenDoc_server(const std::string& path) = 0;
  virtual BOOL CreateWb(const std::string& name, BYTE once) = 0;
  virtual BOOL GotoPage(DWORD docId, DWORD pageId, BYTE sync2other) = 0;
  virtual BOOL GotoAnimation(DWORD docId, DWORD pageId, int step, BYTE sync2other) = 0;
  virtual BOOL SaveToServer(DWORD docId) = 0;
  virtual BOOL CloseDoc(DWORD docId, BYTE bDelOnServer) = 0;
  virtual BOOL AddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL AddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL RemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL RemoveAllAnnotation(DWORD docId, DWORD pageId) = 0;
  virtual BOOL DocTranslateBegin(DWORD docId) = 0;
  virtual BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount,
                                std::string& titleText, std::string& fullText, std::string& aniCfg,
                                std::string& pageComment, std::string& data) = 0;
  virtual BOOL DocTranslateEnd(DWORD docId, BYTE bSuccess) = 0;
  virtual RtDocument* GetCurrentDoc() = 0;
  virtual BOOL DocRename(DWORD docId, const std::string& name) = 0;

 protected:
  ~IDocPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using DocPortAccessor = IDocPort* (*)();
void SetDocPortAccessor(DocPortAccessor accessor);
DocPortAccessor GetDocPortAccessor();
