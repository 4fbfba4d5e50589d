// SetTcpProxy: the engine library's export that installs the process-wide IProxyQuery every
// connector asks before it connects; null removes it. The object is not owned and must stay
// valid while connections may still be made.
#pragma once

#include "engine/base/export.h"

class IProxyQuery;

extern "C" {
CORVANE_EXPORT void SetTcpProxy(IProxyQuery* query);
}
