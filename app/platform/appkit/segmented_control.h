// platform::SegmentedControl: NSSegmentedControl's segment model (count, and per segment an
// image, a label, a width, enabled and selected), the selected segment in the select-one mode,
// the control's enabled flag, target and action. It draws nothing of its own: the view kit's
// control paints every segment. Main thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/image.h"

namespace platform {

// NSSegmentSwitchTracking.
enum SegmentSwitchTracking : int { kSegmentSwitchTrackingSelectOne = 0, kSegmentSwitchTrackingSelectAny = 1,
                                   kSegmentSwitchTrackingMomentary = 2 };

class SegmentedControl : public View {
  Q_OBJECT
 public:
  qint64 segmentCount() const { return static_cast<qint64>(segments_.size()); }
  // Added segments start enabled and unselected; removed ones take their selection along.
  void setSegmentCount(qint64 count);
  ImageRef imageForSegment(qint64 segment) const;
  void setImage(const ImageRef& image, qint64 segment);
  QString labelForSegment(qint64 segment) const;
  void setLabel(const QString& label, qint64 segment);
  double widthForSegment(qint64 segment) const;
  void setWidth(double width, qint64 segment);
  bool isEnabledForSegment(qint64 segment) const;  // NO outside the range
  void setEnabled(bool enabled, qint64 segment);
  bool isSelectedForSegment(qint64 segment) const;  // NO outside the range
  void setSelected(bool selected, qint64 segment);
  // The selected segment (the lowest one in the select-any mode), -1 for none. Selecting one in
  // the select-one mode deselects the others; an index out of range deselects all.
  qint64 selectedSegment() const;
  void setSelectedSegment(qint64 segment);
  int trackingMode() const { return tracking_mode_; }
  void setTrackingMode(int mode) { tracking_mode_ = mode; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; update(); }
  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }  // not owned
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& action) { action_ = action; }

 private:
  struct Segment {
    ImageRef image;
    QString label;
    double width = 0;
    bool enabled = true;
    bool selected = false;
  };
  bool valid(qint64 segment) const { return segment >= 0 && segment < segmentCount(); }

  std::vector<Segment> segments_;
  int tracking_mode_ = kSegmentSwitchTrackingSelectOne;
  bool enabled_ = true;
  QPointer<QObject> target_;
  QByteArray action_;
};

}  // namespace platform
