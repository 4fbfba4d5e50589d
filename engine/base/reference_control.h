// Intrusive reference counting. An object starts with a count of 0; its creator takes the
// first reference and the last release hands it to OnReferenceDestory, which deletes it.
// With a thread-shared lock type any thread may count; with CSingleThreadMutexWrapper only
// the object's own thread may.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "engine/base/engine_types.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/mutex_wrapper.h"

class IReferenceControl {
 public:
  virtual DWORD AddReference() = 0;
  virtual DWORD ReleaseReference() = 0;

 protected:
  ~IReferenceControl() = default;
};

template <class LockType>
class CReferenceControlT {
 public:
  CReferenceControlT() = default;
  CReferenceControlT(const CReferenceControlT&) = delete;
  CReferenceControlT& operator=(const CReferenceControlT&) = delete;
  virtual ~CReferenceControlT() = default;

  DWORD AddReference() {
    if constexpr (kShared)
      return m_dwReference.fetch_add(1, std::memory_order_relaxed) + 1;
    else
      return ++m_dwPlainReference;
  }

  DWORD ReleaseReference() {
    DWORD now = 0;
    if constexpr (kShared) {
      DWORD count = m_dwReference.fetch_sub(1, std::memory_order_acq_rel);
      if (count == 0) {
        // A release too many: undo it and leave the object alone.
        m_dwReference.fetch_add(1, std::memory_order_relaxed);
        return WarnWrongRelease(count);
      }
      now = count - 1;
    } else {
      if (m_dwPlainReference == 0) return WarnWrongRelease(0);
      now = --m_dwPlainReference;
    }
    if (now != 0) return now;
    OnReferenceDestory();  // nothing of the object may be touched after this
    return 0;
  }

  DWORD GetReference() const {
    if constexpr (kShared)
      return m_dwReference.load(std::memory_order_acquire);
    else
      return m_dwPlainReference;
  }

 protected:
  virtual void OnReferenceDestory();

  LockType m_Lock;

 private:
  static constexpr bool kShared = !std::is_same_v<LockType, CSingleThreadMutexWrapper>;

  DWORD WarnWrongRelease(DWORD count) {
    LOG_THIS_WARN("ReleaseReference,wrong value=" << count);
    return 0;
  }

  std::atomic<DWORD> m_dwReference{0};
  DWORD m_dwPlainReference = 0;
};

// Out of line and compiled once, in reference_control.cpp, for both lock types: inlined into the
// holder of a class that overrides it, GCC 12 warns of freeing a non-heap pointer on a path never
// taken.
template <class LockType>
void CReferenceControlT<LockType>::OnReferenceDestory() {
  delete this;
}

extern template class CReferenceControlT<CMutexWrapper>;
extern template class CReferenceControlT<CSingleThreadMutexWrapper>;
