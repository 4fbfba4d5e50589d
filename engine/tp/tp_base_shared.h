// What the TP connections' units share (tp_base*.cpp, tp_udp_base.cpp): the unlimited-bandwidth
// mark, the thread assertion and the making of an outgoing message.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/thread/thread_id.h"

namespace tp_base {

constexpr DWORD kUnlimited = 0xFFFFFFFF;

inline CDataPackage* NewPdu(DWORD size) {
  return new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
}

}  // namespace tp_base

#define TP_ASSERT_THREAD(thread)                                                  \
  do {                                                                            \
    if (!IsEqualCurrentThread((thread)->GetId()))                                 \
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,        \
                                  "IsEqualCurrentThread(m_bindThread->GetId())"); \
  } while (0)
