#include "app/videotiles/video_tiles_state_report.h"

#include <QtCore/QJsonArray>

#include "app/camera/yw_show_video_view.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/platform/foundation/run_loop.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"

namespace {

constexpr double kPollSeconds = 0.1;

// A fade in ends at alpha 1; anything less is still fading or gone.
bool fadedIn(const QVStateButton* button) {
  return button != nullptr && button->isVisible() && button->alphaValue() >= 1.0;
}

// The widget's rectangle on the screen.
QJsonObject onScreen(const QWidget& widget) {
  const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
  return QJsonObject{{QStringLiteral("x"), origin.x()},
                     {QStringLiteral("y"), origin.y()},
                     {QStringLiteral("w"), widget.width()},
                     {QStringLiteral("h"), widget.height()}};
}

QJsonObject tileOf(const QVVideoItemView& tile) {
  QJsonArray buttons;
  if (fadedIn(tile.fullScreenButton())) buttons.append(tile.fullScreenButton()->baseTitle());
  if (fadedIn(tile.closeVideoButton())) buttons.append(tile.closeVideoButton()->baseTitle());
  const QWidget* video = tile.videoView();
  return QJsonObject{{QStringLiteral("userID"), tile.userID()},
                     {QStringLiteral("name"), tile.videoLabel()->text()},
                     {QStringLiteral("mark"), tile.videoRoleLabel()->text()},
                     {QStringLiteral("steps"), tile.waveLabel()->currentStepOffsetValue()},
                     {QStringLiteral("buttons"), buttons},
                     {QStringLiteral("tile"), onScreen(tile)},
                     {QStringLiteral("video"), video != nullptr && video->isVisible() ? QJsonValue(onScreen(*video))
                                                                                       : QJsonValue()}};
}

}  // namespace

void QVVideoTilesStateReport::attachIfInstalled(QVVideoRegionView* region) {
  if (region != nullptr && QVAttendeeStateFile::isInstalled()) new QVVideoTilesStateReport(region);
}

QVVideoTilesStateReport::QVVideoTilesStateReport(QVVideoRegionView* region) : QObject(region), region_(region) {
  timer_ = platform::Timer::scheduledTimer(kPollSeconds, true, [this](platform::Timer&) { poll(); });
}

QVVideoTilesStateReport::~QVVideoTilesStateReport() { timer_->invalidate(); }

QJsonObject QVVideoTilesStateReport::tilesOf(const QVVideoRegionView& region) {
  QJsonArray tiles;
  for (const QVVideoItemView* tile : region.videoSubviews())
    if (tile->isVisible()) tiles.append(tileOf(*tile));
  return QJsonObject{{QStringLiteral("fullScreenUserID"), region.fullScreenUserID}, {QStringLiteral("tiles"), tiles}};
}

void QVVideoTilesStateReport::poll() {
  if (!region_ || !QVAttendeeStateFile::isInstalled()) return;
  QJsonObject now = tilesOf(*region_);
  if (now == last_) return;
  last_ = now;
  QVAttendeeStateFile::setSection(QStringLiteral("videoTiles"), now);
}
