// QVVideoTilesStateReport: the video panel's section "videoTiles" of the test state file
// (QVAttendeeStateFile). While a file is installed, the region's tiles as shown are reported as
//   {"fullScreenUserID": N, "tiles": [{"userID": N, "name": "…", "mark": "…", "steps": N,
//    "buttons": ["全屏", "关闭"], "tile": R, "video": R or null}, …]}
// in the pool's order, one entry per tile that is visible on screen; "steps" are the meter's lit
// steps, "buttons" the hover buttons faded in wholly, "tile" the tile's and "video" its video
// view's rectangle on the screen as {"x", "y", "w", "h"} (null while the numbered placeholder
// shows instead). The hover fades, the meter and the
// layout change without one notification in common, so the report is read every 0.25 s (a run
// loop timer) and written only when it differs; each read compares the tiles' plain values, and
// the report is made only when they changed. The same timer logs, at most once a second and only
// when they moved, the new video frames the process has drawn and its display turns, as
//   "video display: N frames drawn, M turns at S s" (S the monotonic clock's seconds),
// which the measurements read. Owned by the region (its QObject child); main thread only.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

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
  // One tile as shown: what its report entry holds.
  struct Shown {
    qint64 userID = 0;
    QString name, mark;
    qint64 steps = 0;
    QStringList buttons;
    QRect tile;
    std::optional<QRect> video;
    bool operator==(const Shown&) const = default;
  };
  struct Region {
    qint64 fullScreenUserID = 0;
    std::vector<Shown> tiles;
    bool operator==(const Region&) const = default;
  };
  static Region shownOf(const QVVideoRegionView& region);
  static QJsonObject reportOf(const Region& shown);

  explicit QVVideoTilesStateReport(QVVideoRegionView* region);
  void poll();
  void logCounts();

  QPointer<QVVideoRegionView> region_;
  std::optional<Region> last_;
  std::shared_ptr<platform::Timer> timer_;
  qint64 counts_logged_ns_ = 0;
  quint64 logged_drawn_ = 0, logged_turns_ = 0;
};
