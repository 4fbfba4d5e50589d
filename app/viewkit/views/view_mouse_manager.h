// QVViewMouseManager: the process-wide record of the views that count as under the mouse. A
// view registers when the mouse enters it and leaves when it exits; before a view takes the
// hover state it can drop every other registered view the mouse is no longer over
// (testOtherViewIsMouseExited), the kept view being registered first. Views are held as
// QPointers under their pointer key ("%p"): a view destroyed while registered drops out.
// `lock` is offered with the tracker; none of its operations takes it. Main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <mutex>

#include "app/platform/appkit/event.h"

namespace platform {
class View;
}

class QVViewMouseManager {
 public:
  static QVViewMouseManager* sharedInstance();

  static QString pointerKey(const void* object);
  void mouseEnteredOnView(platform::View* view, const platform::Event* event = nullptr);
  void mouseExitedOnView(platform::View* view, const platform::Event* event = nullptr);
  // Registers `keep` (when given), then drops every other view without a window, hidden, or
  // with the pointer outside its visible rectangle. The sender is not used.
  void testOtherViewIsMouseExited(const void* sender, platform::View* keep = nullptr);

  std::recursive_mutex& lock() { return *lock_; }
  const QHash<QString, QPointer<platform::View>>& testViewMaps() const { return test_view_maps_; }

 private:
  QVViewMouseManager() : lock_(std::make_unique<std::recursive_mutex>()) {}
  std::unique_ptr<std::recursive_mutex> lock_;
  QHash<QString, QPointer<platform::View>> test_view_maps_;
};
