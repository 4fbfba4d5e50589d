/*
 * Maps class names to factories, with separate tables for windows and views, and creates objects
 * by looking a name up and calling its factory. Registration and lookup both go through tables(),
 * so whichever comes first builds the maps.
 */
#include "app/platform/appkit/class_registry.h"

#include <map>

namespace platform {

namespace {
struct Tables {
  std::map<QString, ClassRegistry::WindowFactory> windows;
  std::map<QString, ClassRegistry::ViewFactory> views;
};
// Made on first use: registrations run during static initialisation, in any order.
Tables& tables() {
  static Tables t;
  return t;
}
}  // namespace

bool ClassRegistry::registerWindowClass(const QString& name, WindowFactory factory) {
  // emplace keeps an existing entry, so a second registration of a name returns false and the
  // first factory stays.
  return tables().windows.emplace(name, std::move(factory)).second;
}

bool ClassRegistry::registerViewClass(const QString& name, ViewFactory factory) {
  return tables().views.emplace(name, std::move(factory)).second;
}

bool ClassRegistry::isWindowClass(const QString& name) { return tables().windows.count(name) != 0; }
bool ClassRegistry::isViewClass(const QString& name) { return tables().views.count(name) != 0; }

Window* ClassRegistry::makeWindow(const QString& name, const Rect& content, quint64 style, quint64 backing, bool defer,
                                  const Screen* screen) {
  auto it = tables().windows.find(name);
  return it == tables().windows.end() ? nullptr : it->second(content, style, backing, defer, screen);
}

View* ClassRegistry::makeView(const QString& name, const Rect& frame) {
  auto it = tables().views.find(name);
  return it == tables().views.end() ? nullptr : it->second(frame);
}

}  // namespace platform

// The platform's own classes.
using platform::Panel;
using platform::View;
using platform::Window;
// The macro pastes its argument into a variable name, so it needs the unqualified names that the
// using declarations provide.
QV_REGISTER_CLASS(Window);
QV_REGISTER_CLASS(Panel);
QV_REGISTER_CLASS(View);
