/*
 * Reads what the region's tiles show into plain values four times a second and writes them to the
 * state file as JSON when they differ from the last ones written. A poll runs shownOf, which reads
 * the widgets, compares the result with last_, and calls reportOf only for a changed one. The same
 * poll drives logCounts, which keeps its own last values and a slower rate. The timer starts in
 * the constructor and must be stopped in the destructor, because its callback holds a bare this.
 */
#include "app/videotiles/video_tiles_state_report.h"

#include <QtCore/QJsonArray>

#include "app/camera/video_display_batch.h"
#include "app/camera/yw_show_video_view.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"

namespace {

// The meter moves with the levels, which the transcript shows at most every 250 ms.
constexpr double kPollSeconds = 0.25;
constexpr qint64 kCountsIntervalNs = 1'000'000'000;

// A fade in ends at alpha 1; anything less is still fading or gone.
bool fadedIn(const QVStateButton* button) {
  return button != nullptr && button->isVisible() && button->alphaValue() >= 1.0;
}

// The widget's rectangle on the screen.
QRect onScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

QJsonObject rectObject(const QRect& r) {
  return QJsonObject{{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()}, {QStringLiteral("w"), r.width()},
                     {QStringLiteral("h"), r.height()}};
}

}  // namespace

// The new object is not kept here: the constructor makes it a child of the region, which deletes
// it.
void QVVideoTilesStateReport::attachIfInstalled(QVVideoRegionView* region) {
  if (region != nullptr && QVAttendeeStateFile::isInstalled()) new QVVideoTilesStateReport(region);
}

QVVideoTilesStateReport::QVVideoTilesStateReport(QVVideoRegionView* region) : QObject(region), region_(region) {
  timer_ = platform::Timer::scheduledTimer(kPollSeconds, true, [this](platform::Timer&) { poll(); });
}

QVVideoTilesStateReport::~QVVideoTilesStateReport() { timer_->invalidate(); }

QVVideoTilesStateReport::Region QVVideoTilesStateReport::shownOf(const QVVideoRegionView& region) {
  Region shown{region.fullScreenUserID, {}};
  for (const QVVideoItemView* tile : region.videoSubviews()) {
    // isVisible() is false also when a parent is hidden, so a hidden panel reports an empty tile
    // list.
    if (!tile->isVisible()) continue;
    Shown t;
    t.userID = tile->userID();
    t.name = tile->videoLabel()->text();
    t.mark = tile->videoRoleLabel()->text();
    t.steps = tile->waveLabel()->currentStepOffsetValue();
    if (fadedIn(tile->fullScreenButton())) t.buttons.append(tile->fullScreenButton()->baseTitle());
    if (fadedIn(tile->closeVideoButton())) t.buttons.append(tile->closeVideoButton()->baseTitle());
    t.tile = onScreen(*tile);
    const QWidget* video = tile->videoView();
    // Without a visible video view t.video stays unset, which reportOf writes as null.
    if (video != nullptr && video->isVisible()) t.video = onScreen(*video);
    shown.tiles.push_back(std::move(t));
  }
  return shown;
}

QJsonObject QVVideoTilesStateReport::reportOf(const Region& shown) {
  QJsonArray tiles;
  for (const Shown& t : shown.tiles)
    tiles.append(QJsonObject{{QStringLiteral("userID"), t.userID},
                             {QStringLiteral("name"), t.name},
                             {QStringLiteral("mark"), t.mark},
                             {QStringLiteral("steps"), t.steps},
                             {QStringLiteral("buttons"), QJsonArray::fromStringList(t.buttons)},
                             {QStringLiteral("tile"), rectObject(t.tile)},
                             {QStringLiteral("video"), t.video ? QJsonValue(rectObject(*t.video)) : QJsonValue()}});
  return QJsonObject{{QStringLiteral("fullScreenUserID"), shown.fullScreenUserID}, {QStringLiteral("tiles"), tiles}};
}

// Reads afresh and leaves last_ alone, so calling it never suppresses or triggers a write by the
// timer.
QJsonObject QVVideoTilesStateReport::tilesOf(const QVVideoRegionView& region) { return reportOf(shownOf(region)); }

void QVVideoTilesStateReport::logCounts() {
  const qint64 now = platform::Clock::steadyNs();
  // 0 means that nothing was logged yet, so the first change is not held back.
  if (counts_logged_ns_ != 0 && now - counts_logged_ns_ < kCountsIntervalNs) return;
  const quint64 drawn = YWShowVideoView::framesDrawn(), turns = QVVideoDisplayBatch::allFlushes();
  // Returning before the time is stored lets the next change after a quiet spell be logged at the
  // next poll.
  if (drawn == logged_drawn_ && turns == logged_turns_) return;
  counts_logged_ns_ = now;
  logged_drawn_ = drawn;
  logged_turns_ = turns;
  platform::log(QStringLiteral("video display: %1 frames drawn, %2 turns at %3 s")
                    .arg(drawn)
                    .arg(turns)
                    .arg(double(now) / 1e9, 0, 'f', 3));
}

void QVVideoTilesStateReport::poll() {
  // Without a state file the polls do nothing, but the timer runs on, so reports resume if one is
  // installed again.
  if (!region_ || !QVAttendeeStateFile::isInstalled()) return;
  // Comes before the comparison, since frames go on being drawn while the tiles' values stay the
  // same.
  logCounts();
  Region now = shownOf(*region_);
  if (last_ && now == *last_) return;
  QVAttendeeStateFile::setSection(QStringLiteral("videoTiles"), reportOf(now));
  // The move comes last, because it empties now, which the report is made from.
  last_ = std::move(now);
}
