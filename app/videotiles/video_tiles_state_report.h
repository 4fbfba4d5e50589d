// QVVideoTilesStateReport: the video panel's section "videoTiles" of the test state file
// (QVAttendeeStateFile). While a file is installed, the region's tiles as shown are reported as
//   {"fullScreenUserID": N, "tiles": [{"userID": N, "name": "…", "mark": "…", "steps": N,
//    "buttons": ["全屏", "关闭"], "tile": R, "video": R or null}, …]}
// in the pool's order, one entry per tile that is visible on screen; "steps" are the meter's lit
// steps, "buttons" the hover buttons faded in wholly, "tile" the tile's and "video" its video
// view's rectangle on the screen as {"x", "y", "w", "h"} (null while the numbered placeholder
// shows instead). The hover fades, the meter and the
// layout change without one notification in common, so the report is read every 0.1 s (a run
// loop timer) and written only when it differs. Owned by the region (its QObject child); main thread only.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QVVideoRegionView;
namespace platform {
class Timer;
}

class QVVideoTilesStateReport : public QObject {
 public:
  ~QVVideoTilesStateReport() override;
  // Reports `region` when a state file is installed, else makes nothing.
  static void attachIfInstalled(QVVideoRegionView* region);
  // The report of the region's tiles as shown now.
  static QJsonObject tilesOf(const QVVideoRegionView& region);

 private:
  explicit QVVideoTilesStateReport(QVVideoRegionView* region);
  void poll();

  QPointer<QVVideoRegionView> region_;
  QJsonObject last_;
  std::shared_ptr<platform::Timer> timer_;
};
