// The conference environment and its factory, exported with C linkage: InitWCCEnv makes the
// process-wide manager (which keeps the conference clock alive), ClearWCCEnv ends it, CreateWCC
// makes a conference object with a reference count of 0 (the caller takes the first reference).
// The environment is not counted: one ClearWCCEnv ends it for every user in the process.
//
// Threads: engine main thread only; the manager pointer is not guarded.
#pragma once

#include "engine/base/export.h"
#include "engine/conference/gcc_interface.h"

class CUCArmMgr {
 public:
  explicit CUCArmMgr(uint8);
  ~CUCArmMgr();
  CUCArmMgr(const CUCArmMgr&) = delete;
  CUCArmMgr& operator=(const CUCArmMgr&) = delete;
  IGCCInterface* CreateGCC();
};

extern "C" {
CORVANE_EXPORT int InitWCCEnv(void*);
CORVANE_EXPORT int ClearWCCEnv();
// 0 with *out set, or RV_ERROR_WRONG_STATE without the environment (out untouched).
CORVANE_EXPORT int CreateWCC(IGCCInterface** out);
}

// Whether the environment exists (for tests).
bool IsWCCEnvReady();
