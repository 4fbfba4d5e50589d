#include "engine/conference/wcc_env.h"

#include "engine/base/relative_time_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/thread/assert_as.h"

namespace {
CUCArmMgr* m_pArmMgr = nullptr;
}

CUCArmMgr::CUCArmMgr(uint8) {
  CRelativeTimeStamp::Instance();
}

CUCArmMgr::~CUCArmMgr() {
  CRelativeTimeStamp::DestroyInstance();
}

IGCCInterface* CUCArmMgr::CreateGCC() {
  return new CArmConf;
}

int InitWCCEnv(void*) {
  if (!m_pArmMgr) m_pArmMgr = new CUCArmMgr(0);
  return 0;
}

int ClearWCCEnv() {
  delete m_pArmMgr;
  m_pArmMgr = nullptr;
  return 0;
}

int CreateWCC(IGCCInterface** out) {
  if (!m_pArmMgr) {
    UC_ASSERT_AS(false, "m_pArmMgr");
    return RV_ERROR_WRONG_STATE;
  }
  if (!out) return RV_ERROR_INVALID_ARG;
  *out = m_pArmMgr->CreateGCC();
  return 0;
}

bool IsWCCEnvReady() {
  return m_pArmMgr != nullptr;
}
