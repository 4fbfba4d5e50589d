/*
 * Three sources feed the seek: the slider's posted values, mouse releases seen through a local
 * event monitor, and media events that supply lengths or cancel. Posts and releases meet in
 * valueChanged(), which stores the value and restarts one timer; settle() then turns the last
 * value into a position and hands it to the media manager. Posts may arrive after the release they
 * precede, so released_ decides which of them still count.
 */
#include "app/multimedia/qv_lod_slider_seek.h"

#include <algorithm>

#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"

QVLodSliderSeek::QVLodSliderSeek(QObject* owner, MyLodSliderView* slider) : QObject(owner), slider_(slider) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, QString::fromLatin1(MyLodSliderView::kValueChangedNotification), {},
                     [this](const platform::Notification& n) {
                       const QVariantMap info = n.object.toMap();
                       posted(info.value(QStringLiteral("MyLodSliderBar")).value<QObject*>(),
                              info.value(QStringLiteral("MyLodSliderBarValue")).toString().toDouble());
                     });
  const auto remember = [this](const platform::Notification& n) {
    const YWLiveodItemPtr item = n.object.toMap().value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>();
    // Reports with no item, no ID or a zero length are skipped, so they can't overwrite a length
    // already known.
    if (item != nullptr && !item->strID.isEmpty() && item->dwTotalTime != 0) totals_ms_[item->strID] = item->dwTotalTime;
  };
  for (const char* name : {"broadcastManager:didLodStart:", "broadcastManager:didLodPlaying:",
                           "broadcastManager:didLodPause:", "broadcastManager:didLodSkip:"}) {
    center.addObserver(this, QString::fromLatin1(name), {}, remember);
  }
  for (const char* name : {"broadcastManager:didLodStop:", "broadcastManager:didLodFailed:"}) {
    // The event's item ID is not compared: a stop or failure of any item drops the pending seek.
    center.addObserver(this, QString::fromLatin1(name), {}, [this](const platform::Notification&) { cancel(); });
  }
  release_monitor_ = platform::Application::shared()->addLocalMonitorForEventsMatchingMask(
      platform::eventMaskFromType(platform::EventType::LeftMouseUp), [this](const platform::Event* e) {
        released(e);
        // The event is passed on unchanged, because the slider still needs the release to end its
        // own drag.
        return e;
      });
}

QVLodSliderSeek::~QVLodSliderSeek() {
  cancel();
  // Uses existing(), not shared(), and skips the removal when there is no application object.
  if (platform::Application* app = platform::Application::existing()) app->removeMonitor(release_monitor_);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVLodSliderSeek::released(const platform::Event* e) {
  if (slider_.isNull() || e == nullptr || !slider_->isMouseDown() || e->window != slider_->window()) return;
  // The slider's own mapping of a place to a value.
  const double x = slider_->convertPointFromView(e->locationInWindow, nullptr).x;
  const double left = slider_->knobLeftFixSpace();
  const double right = slider_->bounds().size.width - slider_->knobRightFixSpace();
  const double low = slider_->minValue(), high = slider_->maxValue();
  double value = low;
  if (x >= right) {
    value = high;
  } else if (x > left && right > left) {
    // With values 0 to 100, left 10 and right 210, a release at x = 60 gives 100 * 50 / 200 = 25.
    // At or before the left edge the value stays low; the right > left test keeps a very narrow
    // slider from dividing by zero.
    value = std::clamp(low + (high - low) * (x - left) / (right - left), low, high);
  }
  // Set before the value is taken, so posts still queued from this drag are refused in posted().
  released_ = true;
  valueChanged(slider_.data(), value);
}

void QVLodSliderSeek::posted(QObject* slider, double value) {
  if (slider_.isNull() || slider != slider_.data()) return;
  // The slider's posts come queued: one that arrives after the drag's release is older than the
  // release's value.
  if (released_ && !slider_->isMouseDown()) return;
  // Reached during a new drag, when the mouse is down again, or when no release is outstanding;
  // clearing the flag lets that drag's posts through.
  released_ = false;
  valueChanged(slider, value);
}

void QVLodSliderSeek::valueChanged(QObject* slider, double value) {
  if (slider_.isNull() || slider != slider_.data() || !slider_->isMouseEnabled()) return;
  value_ = value;
  cancel();  // the settling time counts from the last value
  timer_ = platform::Timer::timer(kSettleSeconds, false, [this](platform::Timer&) { settle(); });
  // The common modes let the timer fire while the run loop is in an event tracking mode too.
  platform::RunLoop::current()->addTimer(timer_, QString::fromLatin1(platform::kRunLoopCommonModes));
}

void QVLodSliderSeek::cancel() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void QVLodSliderSeek::settle() {
  timer_.reset();
  // Checked again because the slider may have gone or been disabled while the timer ran.
  if (slider_.isNull() || !slider_->isMouseEnabled()) return;
  YWLodManager* lods = YWLodManager::sharedInstance();
  const YWLiveodItemPtr listed = lods->getLiveodItem(QVMultiTitleViewManage::sharedInstance()->currentSelectLiveodItemID());
  if (listed == nullptr) return;
  const double maximum = slider_->maxValue();
  // Falls back to the listed item's length when no event has reported one for this ID.
  const uint64_t total = totals_ms_.value(listed->strID, listed->dwTotalTime);
  if (maximum <= 0 || total == 0) return;
  // A copy carries the target position, so the listed item's own current time is left alone.
  auto item = std::make_shared<YWLiveodItem>(*listed);
  // Value 25 of maximum 100 in an item of 200000 ms gives 50000 ms; the clamp keeps the target
  // within the item.
  item->dwCurrentTime = uint64_t(std::clamp(value_ / maximum, 0.0, 1.0) * double(total));
  lods->callLodSkip(item);
}
