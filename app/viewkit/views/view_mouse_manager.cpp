/*
 * Keeps a hash of the views under the mouse, filled and emptied by the enter and exit calls; the
 * sweep catches views whose exit call did not come.
 */
#include "app/viewkit/views/view_mouse_manager.h"

#include <vector>

#include "app/platform/appkit/view.h"
#include "app/util/screen_additions.h"

QVViewMouseManager* QVViewMouseManager::sharedInstance() {
  // Made on first use and not deleted here, so it is still there during static destruction at
  // exit.
  static QVViewMouseManager* instance = new QVViewMouseManager();
  return instance;
}

QString QVViewMouseManager::pointerKey(const void* object) { return QString::asprintf("%p", object); }

void QVViewMouseManager::mouseEnteredOnView(platform::View* view, const platform::Event*) {
  if (view == nullptr) return;
  // Inserting under an existing key replaces the entry, so a repeated enter keeps one record.
  test_view_maps_.insert(pointerKey(view), QPointer<platform::View>(view));
}

void QVViewMouseManager::mouseExitedOnView(platform::View* view, const platform::Event*) {
  if (view == nullptr) return;
  test_view_maps_.remove(pointerKey(view));
}

void QVViewMouseManager::testOtherViewIsMouseExited(const void*, platform::View* keep) {
  QString kept;
  if (keep != nullptr) {
    kept = pointerKey(keep);
    mouseEnteredOnView(keep);
  }
  // The keys are taken first, so the removals below never disturb the walk.
  const QStringList keys = test_view_maps_.keys();
  std::vector<QString> gone;
  for (const QString& key : keys) {
    // The kept view skips the hit test and stays even with the pointer elsewhere.
    if (!kept.isNull() && key == kept) continue;
    const QPointer<platform::View> view = test_view_maps_.value(key);
    if (view.isNull()) {
      gone.push_back(key);  // destroyed while registered
      continue;
    }
    if (!QVSessivo_Additions::hitMouseLocationInView(view.data())) gone.push_back(key);
  }
  for (const QString& key : gone) test_view_maps_.remove(key);
}
