// CSmartPointer: holds one reference of a reference-counted object while it is not null.
#pragma once

#include "engine/base/log_wrapper.h"

template <class T>
class CSmartPointer {
 public:
  CSmartPointer() = default;
  CSmartPointer(T* object) : m_rawPtr(object) {  // NOLINT: implicit like a raw pointer
    if (m_rawPtr) m_rawPtr->AddReference();
  }
  CSmartPointer(const CSmartPointer& other) : CSmartPointer(other.m_rawPtr) {}
  ~CSmartPointer() {
    if (m_rawPtr) m_rawPtr->ReleaseReference();
  }

  CSmartPointer& operator=(T* object) {
    if (object == m_rawPtr) return *this;
    // The new object is held first, so replacing an object by one that only it kept alive is safe.
    if (object) object->AddReference();
    T* old = m_rawPtr;
    m_rawPtr = object;
    if (old) old->ReleaseReference();
    return *this;
  }
  CSmartPointer& operator=(const CSmartPointer& other) { return *this = other.m_rawPtr; }

  T* operator->() const {
    UC_ASSERT(m_rawPtr);
    return m_rawPtr;
  }
  T& operator*() const { return *operator->(); }
  T* Get() const { return m_rawPtr; }
  explicit operator bool() const { return m_rawPtr != nullptr; }

 private:
  T* m_rawPtr = nullptr;
};
