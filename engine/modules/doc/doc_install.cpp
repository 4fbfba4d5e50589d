// Puts the document module behind the room (session type 3) and behind the facade's document
// operations: every program that links the module has both.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/sdk/doc_port.h"

namespace {

// The facade's way to the module, which it makes on first use.
class DocPort final : public IDocPort {
 public:
  static IDocPort* Get() {
    static DocPort port;
    Singleton<ModuleDoc>::instance();
    return &port;
  }
  RtDocument* OpenDoc(const std::string& path) override { return M()->OpenDoc(path); }
  RtDocument* OpenDoc_server(const std::string& path) override { return M()->OpenDoc_server(path); }
  BOOL CreateWb(const std::string& name, BYTE once) override { return M()->CreateWb(name, once); }
  BOOL GotoPage(DWORD docId, DWORD pageId, BYTE sync) override { return M()->GotoPage(docId, pageId, sync); }
  BOOL GotoAnimation(DWORD docId, DWORD pageId, int step, BYTE sync) override {
    return M()->GotoAnimation(docId, pageId, step, sync);
  }
  BOOL SaveToServer(DWORD docId) override { return M()->SaveToServer(docId); }
  BOOL CloseDoc(DWORD docId, BYTE del) override { return M()->CloseDoc(docId, del); }
  BOOL AddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) override {
    return M()->AddAnnotation(docId, pageId, anno);
  }
  BOOL AddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) override {
    return M()->AddAnnotationEx(docId, pageId, anno);
  }
  BOOL RemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) override {
    return M()->RemoveAnnotation(docId, pageId, anno);
  }
  BOOL RemoveAllAnnotation(DWORD docId, DWORD pageId) override {
    return M()->RemoveAllAnnotation(docId, pageId);
  }
  BOOL DocTranslateBegin(DWORD docId) override { return M()->DocTranslateBegin(docId); }
  BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount,
                        std::string& title, std::string& fullText, std::string& aniCfg, std::string& comment,
                        std::string& data) override {
    return M()->DocTranslataData(docId, pageHandle, width, height, bitCount, title, fullText, aniCfg, comment,
                                 data);
  }
  BOOL DocTranslateEnd(DWORD docId, BYTE success) override { return M()->DocTranslateEnd(docId, success); }
  RtDocument* GetCurrentDoc() override { return M()->GetCurrentDoc(); }
  BOOL DocRename(DWORD docId, const std::string& name) override { return M()->DocRename(docId, name); }

 private:
  static ModuleDoc* M() { return Singleton<ModuleDoc>::instance(); }
};

const RoomModuleRegistration<ModuleDoc> g_registration(3);

struct Install {
  Install() { SetDocPortAccessor(&DocPort::Get); }
  ~Install() {
    if (GetDocPortAccessor() == &DocPort::Get) SetDocPortAccessor(nullptr);
  }
} g_install;

}  // namespace
