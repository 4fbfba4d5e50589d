// Singleton<T>: the accessor of the facade's process-wide objects (the facade itself, the
// configuration, later the modules). instance() makes the object on first use; release()
// deletes it so that the next instance() makes a fresh one. No lock: engine main thread only.
#pragma once

template <class T>
class Singleton {
 public:
  static T* instance() {
    if (!s_instance) s_instance = new T();
    return s_instance;
  }
  // The object if there is one; makes nothing.
  static T* existing() { return s_instance; }
  static void release() {
    T* object = s_instance;
    s_instance = nullptr;
    delete object;
  }

 private:
  static inline T* s_instance = nullptr;
};
