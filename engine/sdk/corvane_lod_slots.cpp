// The media-file operations (IRoutine slots 109 to 116): each goes to the media-file module
// through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/lod_port.h"

namespace {
LodPortAccessor g_lodPort = nullptr;
}  // namespace

void SetLodPortAccessor(LodPortAccessor accessor) {
  g_lodPort = accessor;
}
LodPortAccessor GetLodPortAccessor() {
  return g_lodPort;
}

ILodPort* CorvaneImpl::LodModule(const char* operation) {
  ILodPort* port = g_lodPort ? g_lodPort() : nullptr;
  if (!port) Waiting(operation, "media-file module");
  return port;
}

// slot 109
BOOL CorvaneImpl::LodStart(const std::string& id, DWORD startPos, int playTimes) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->PlayLod(id, startPos, playTimes) : FALSE;
}

// slot 110
BOOL CorvaneImpl::LodSkip(const std::string& id, DWORD pos) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->SkipLod(id, pos) : FALSE;
}

// slot 111
BOOL CorvaneImpl::LodStop(const std::string& id) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->StopLod(id) : FALSE;
}

// slot 112
BOOL CorvaneImpl::LodPause(const std::string& id) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->PauseLod(id) : FALSE;
}

// slot 113
BOOL CorvaneImpl::LodAdd(const std::string& name, const std::string& path) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->AddLocalLodItem(name, path) : FALSE;
}

// slot 114
BOOL CorvaneImpl::LodRemove(const std::string& id) {
  ILodPort* lod = LodModule(__func__);
  return lod ? lod->RemoveLodItem(id) : FALSE;
}

// slot 115
BOOL CorvaneImpl::LodGetPlayParam(int& width, int& height, int& fps, BOOL& wideRate) {
  ILodPort* lod = LodModule(__func__);
  if (!lod) return FALSE;
  BYTE wide = 0;
  lod->GetPlayParam(width, height, fps, wide);
  wideRate = wide;
  return TRUE;
}

// slot 116
BOOL CorvaneImpl::LodSetPlayParam(int width, int height, int fps, BOOL wideRate) {
  ILodPort* lod = LodModule(__func__);
  if (!lod) return FALSE;
  lod->SetPlayParam(width, height, fps, wideRate ? 1 : 0);
  return TRUE;
}
