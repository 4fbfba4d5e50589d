// The class registry (NSClassFromString): names mapped to factories of windows and views, so
// that windows and views can be made from class names. QV_REGISTER_CLASS(Name), at namespace
// scope in a source file, registers a class derived from platform::Window or platform::View
// under its own name. Objects made here carry the registered name as their class name, fixed at
// creation. Registration runs during static initialisation; lookups on the main thread.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <type_traits>

#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"

namespace platform {

enum BackingStoreType : quint64 { kBackingStoreRetained = 0, kBackingStoreNonretained = 1, kBackingStoreBuffered = 2 };

class ClassRegistry {
 public:
  using WindowFactory = std::function<Window*(const Rect& content, quint64 style, quint64 backing, bool defer,
                                              const Screen* screen)>;
  using ViewFactory = std::function<View*(const Rect& frame)>;

  static bool registerWindowClass(const QString& name, WindowFactory factory);
  static bool registerViewClass(const QString& name, ViewFactory factory);
  static bool isWindowClass(const QString& name);
  static bool isViewClass(const QString& name);
  // A new window or view of the class, or nullptr for an unknown name; the caller owns it.
  static Window* makeWindow(const QString& name, const Rect& content, quint64 style, quint64 backing, bool defer,
                            const Screen* screen = nullptr);
  static View* makeView(const QString& name, const Rect& frame);
};

template <class T>
bool registerClass(const char* name) {
  const QString n = QString::fromLatin1(name);
  if constexpr (std::is_base_of_v<Window, T>) {
    return ClassRegistry::registerWindowClass(
        n, [n](const Rect& content, quint64 style, quint64, bool, const Screen*) -> Window* {
          T* window = new T();
          window->setClassName(n);
          window->initWithContentRect(content, style);
          return window;
        });
  } else {
    static_assert(std::is_base_of_v<View, T>, "a registered class is a window or a view");
    return ClassRegistry::registerViewClass(n, [n](const Rect& frame) -> View* {
      T* view = new T();
      view->setClassName(n);
      view->initWithFrame(frame);
      return view;
    });
  }
}

}  // namespace platform

#define QV_REGISTER_CLASS(Name) \
  [[maybe_unused]] static const bool qv_registered_##Name = ::platform::registerClass<Name>(#Name)
