/*
 * Mirrors media events in a small play panel. The start, pause and playing handlers copy the item
 * into the public fields with settingLodItem and then call update, which draws the time text and
 * the slider from the position and the stored total. The order matters, because update reads
 * totalTime from the view and not from the item. The delegate may be null and is tested before
 * each call.
 */
#include "app/multimedia/yw_lod_view.h"

#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

void YWLodView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  playPanel_->setHidden(true);
}

void YWLodView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  playPanel_ = platform::make<platform::View>(bounds(), this);
  pauseButton_ = platform::make<QVBaseButton>(Rect(4, 4, 28, 28), playPanel_);
  playtimeline_ = platform::make<platform::Slider>(Rect(40, 8, 100, 20), playPanel_);
  playtime_ = platform::make<platform::TextField>(Rect(0, 8, 140, 20), playPanel_);
  playtime_->setEditable(false);
  layoutAllSubviews();
}

void YWLodView::layoutAllSubviews() {
  // A layout that comes before the panel is built has nothing to place.
  if (playPanel_ == nullptr) return;
  const Rect b = bounds();
  playPanel_->setFrame(b);
  // At a width of 400 the line gets 400 - 40 - 140 - 8 = 212 and the text starts at 256. Below 188
  // the line stays at 0 instead of turning negative.
  const double text = 140, line = std::max(0.0, b.size.width - 40 - text - 8);
  playtimeline_->setFrame(Rect(40, 8, line, 20));
  playtime_->setFrame(Rect(40 + line + 4, 8, text, 20));
}

void YWLodView::settingLodItem(const YWLiveodItem& item) {
  playingId = item.strID;
  currentTime = uint32_t(item.dwCurrentTime);
  totalTime = uint32_t(item.dwTotalTime);
  repeat = int32_t(item.nPlayTimes);
}

void YWLodView::update(uint32_t position_ms) {
  // Whole seconds only: 3725999 ms is 3725 s, shown as "01:02:05". Hours aren't wrapped at 24.
  const auto hms = [](uint32_t ms) {
    const uint32_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  };
  playtime_->setStringValue(hms(position_ms) + QStringLiteral(" / ") + hms(totalTime));
  playtimeline_->setMaxValue(totalTime);
  playtimeline_->setDoubleValue(position_ms);
  isLod = true;
}

void YWLodView::setPauseImage(const QString& name) {
  pauseImage_ = name;
  pauseButton_->setImageNormal(MyCommonView::imageWithName(name, QStringLiteral("png")));
}

void YWLodView::OnLodStart(const YWLiveodItemPtr& item) {
  if (item == nullptr) return;
  settingLodItem(*item);
  isPause = false;
  // A role of 4 or 5 shows the panel; a role of 2 shares no bit with the mask and keeps it hidden.
  playPanel_->setHidden((myUserRole_ & (kRoleOrganizer | kRoleAssistant)) == 0);
  playtimeline_->setMinValue(0);
  playtimeline_->setMaxValue(totalTime);
  update(currentTime);
  setPauseImage(QStringLiteral("startNormal"));
  if (delegate_ != nullptr) {
    delegate_->onLodStart(true);
    delegate_->lodChangeStageStatus(QStringLiteral("start"));
  }
  lodStatus = QStringLiteral("start");
}

void YWLodView::OnLodPause(const YWLiveodItemPtr& item) {
  if (item == nullptr) return;
  settingLodItem(*item);
  update(currentTime);
  isPause = true;
  setPauseImage(QStringLiteral("pauseNormal"));
  playPanel_->setHidden(false);
  if (delegate_ != nullptr) delegate_->lodChangeStageStatus(QStringLiteral("pause"));
  lodStatus = QStringLiteral("pause");
  // Has to follow update, which sets isLod to true.
  isLod = false;
}

// The item is never read, so null is fine. The delegate is called first and still finds the
// previous lodStatus and playingId in the view.
void YWLodView::OnLodStop(const YWLiveodItemPtr&) {
  if (delegate_ != nullptr) {
    delegate_->onLodStart(false);
    delegate_->lodChangeStageStatus(QStringLiteral("stop"));
  }
  lodStatus = QStringLiteral("stop");
  playPanel_->setHidden(true);
  playingId.clear();
  isPause = false;
  isLod = false;
}

void YWLodView::OnLodPlaying(const YWLiveodItemPtr& item) {
  if (item == nullptr) return;
  settingLodItem(*item);
  isPause = false;
  update(currentTime);
}

void YWLodView::OnLodFailed(const QString&) {
  if (delegate_ != nullptr) delegate_->lodFailed();
}

// Flips the view's own flag and sends no command; only the change from paused to running raises
// imLoding.
void YWLodView::playPause() {
  const bool was = isPause;
  isPause = !isPause;
  if (was && !isPause) imLoding = true;
}
