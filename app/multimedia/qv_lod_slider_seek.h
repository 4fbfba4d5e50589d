// QVLodSliderSeek: makes the title bar's media slider seek. The slider posts its value while it
// is dragged, and the release of a drag counts as one more value (the slider posts at most one
// value per 0.08 s, so a drag's last moves may post none); 0.25 s (application clock) after the
// last value, the media item selected in the title manager is sought to value / maximum of its
// length, through the media manager (whose guard sends nothing unless this client's item is
// started or playing). Only while the slider's mouse is enabled, as for the play buttons; a stop
// or failure drops a pending seek. The length is the item's as the engine last reported it in a
// media event. Belongs to the area that makes it (its QObject child); main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

#include "app/docpanel/my_lod_slider_view.h"

namespace platform {
class Event;
class Timer;
}

class QVLodSliderSeek : public QObject {
  Q_OBJECT
 public:
  static constexpr double kSettleSeconds = 0.25;

  QVLodSliderSeek(QObject* owner, MyLodSliderView* slider);
  ~QVLodSliderSeek() override;

 private:
  void posted(QObject* slider, double value);
  void valueChanged(QObject* slider, double value);
  // A release (seen before the slider sees it) that ends a drag of the slider.
  void released(const platform::Event* e);
  void settle();
  void cancel();

  QPointer<MyLodSliderView> slider_;
  std::shared_ptr<platform::Timer> timer_;
  double value_ = 0;
  int release_monitor_ = 0;
  bool released_ = false;  // the last drag's release was seen; its posts may still come
  QHash<QString, uint64_t> totals_ms_;  // item ID: length in the latest event
};
