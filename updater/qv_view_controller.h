// QVViewController: the view controller of the updater window; it holds the status view.
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/view_controller.h"

class QVUpdaterView;

class QVViewController : public platform::ViewController {
  Q_OBJECT
 public:
  QVUpdaterView* updaterView() const { return updater_view_; }
  void setUpdaterView(QVUpdaterView* view) { updater_view_ = view; }

 private:
  QPointer<QVUpdaterView> updater_view_;
};
