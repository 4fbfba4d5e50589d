// platform::WeakRef<T>: a weak reference to an object known by one of its interfaces. When the
// object is a QObject it reads nullptr once that object is gone; an object that is not one must
// clear the reference itself (or outlive it). Main thread, like the objects it points at.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace platform {

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* object) { reset(object); }  // NOLINT: as a plain pointer assigns
  WeakRef& operator=(T* object) {
    reset(object);
    return *this;
  }
  void reset(T* object) {
    raw_ = object;
    object_ = dynamic_cast<QObject*>(object);
    is_object_ = !object_.isNull();
  }
  T* get() const { return is_object_ && object_.isNull() ? nullptr : raw_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }

 private:
  T* raw_ = nullptr;
  QPointer<QObject> object_;
  bool is_object_ = false;
};

}  // namespace platform
