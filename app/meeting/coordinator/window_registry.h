// WindowRegistry: the window controllers of the panels and the meeting window, by their 19 keys.
// A controller is made on first ask by the factory its folder registered for its key, placed
// (centred, the share toolbar at the top right) and kept until removed; an unlisted key or a key
// without a factory gets none.
//
// Owned by QVMeetingDelegate, which forwards its registry operations here. Main thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace platform {
class View;
class ViewController;
class WindowController;
}  // namespace platform

class WindowRegistry {
 public:
  using WindowControllerRef = std::shared_ptr<platform::WindowController>;
  using Factory = std::function<WindowControllerRef()>;

  // The 19 keys, in the order a missing key is matched.
  static const QStringList& registryKeys();
  // Unlisted keys are refused; an empty factory removes the key's.
  bool registerWindowControllerFactory(const QString& key, Factory factory);
  platform::WindowController* getWindowControllerWithKey(const QString& key);
  bool hasWindowController(const QString& key) const;
  void removeWindowControllerWithKey(const QString& key);
  platform::View* viewWithKey(const QString& key);
  platform::ViewController* viewControllerWithKey(const QString& key);
  void showWindowWithKey(const QString& key);

 private:
  QMap<QString, WindowControllerRef> windowControllers_;
  QMap<QString, Factory> factories_;
};
