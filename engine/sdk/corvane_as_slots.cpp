// The desktop-sharing operations (IRoutine slots 150 to 152 and 154 to 156): each goes to the
// sharing module through its port and returns the module's answer unchanged.
#include "engine/sdk/as_port.h"
#include "engine/sdk/corvane_impl.h"

namespace {
AsPortAccessor g_asPort = nullptr;
}  // namespace

void SetAsPortAccessor(AsPortAccessor accessor) {
  g_asPort = accessor;
}
AsPortAccessor GetAsPortAccessor() {
  return g_asPort;
}

IAsPort* CorvaneImpl::AsModule(const char* operation) {
  IAsPort* port = g_asPort ? g_asPort() : nullptr;
  if (!port) Waiting(operation, "desktop-sharing module");
  return port;
}

// slot 150
BOOL CorvaneImpl::AsBegin(BOOL flag) {
  IAsPort* as = AsModule(__func__);
  return as && as->AsBegin(flag ? 1 : 0) ? TRUE : FALSE;
}

// slot 151
BOOL CorvaneImpl::AsEnd() {
  IAsPort* as = AsModule(__func__);
  return as && as->AsEnd() ? TRUE : FALSE;
}

// slot 152
void CorvaneImpl::AsForceKey() {
  if (IAsPort* as = AsModule(__func__)) as->AsForceKey();
}

// slot 154
DWORD CorvaneImpl::AsGetTimeStamp() {
  IAsPort* as = AsModule(__func__);
  return as ? as->AsGetTimeStamp() : 0;
}

// slot 155
void CorvaneImpl::AsPushModeEnable(bool enable) {
  if (IAsPort* as = AsModule(__func__)) as->AsPushModeEnable(enable);
}

// slot 156
bool CorvaneImpl::AsPushModeData(void* data, int length, int fmtType, int width, int height, int fps, void* context) {
  IAsPort* as = AsModule(__func__);
  return as && as->AsPushModeData(data, length, fmtType, width, height, fps, context);
}
