/*
 * Stores the segments in a vector and asks for a repaint when a setter changes them. Indices are
 * checked first: reads outside the range give an empty or zero value and writes are ignored,
 * except that setSelectedSegment clears the selection. Changing the selection sends no action.
 */
#include "app/platform/appkit/segmented_control.h"

#include <algorithm>

namespace platform {

void SegmentedControl::setSegmentCount(qint64 count) {
  // A negative count becomes 0, since the cast to size_t would turn it into a huge size.
  segments_.resize(static_cast<size_t>(std::max<qint64>(0, count)));
  update();
}

ImageRef SegmentedControl::imageForSegment(qint64 segment) const {
  return valid(segment) ? segments_[size_t(segment)].image : ImageRef();
}

void SegmentedControl::setImage(const ImageRef& image, qint64 segment) {
  if (!valid(segment)) return;
  segments_[size_t(segment)].image = image;
  update();
}

QString SegmentedControl::labelForSegment(qint64 segment) const {
  return valid(segment) ? segments_[size_t(segment)].label : QString();
}

void SegmentedControl::setLabel(const QString& label, qint64 segment) {
  if (!valid(segment)) return;
  segments_[size_t(segment)].label = label;
  update();
}

double SegmentedControl::widthForSegment(qint64 segment) const {
  return valid(segment) ? segments_[size_t(segment)].width : 0.0;
}

void SegmentedControl::setWidth(double width, qint64 segment) {
  if (!valid(segment)) return;
  segments_[size_t(segment)].width = width;
  update();
}

bool SegmentedControl::isEnabledForSegment(qint64 segment) const {
  return valid(segment) && segments_[size_t(segment)].enabled;
}

void SegmentedControl::setEnabled(bool enabled, qint64 segment) {
  if (!valid(segment)) return;
  segments_[size_t(segment)].enabled = enabled;
  update();
}

bool SegmentedControl::isSelectedForSegment(qint64 segment) const {
  return valid(segment) && segments_[size_t(segment)].selected;
}

void SegmentedControl::setSelected(bool selected, qint64 segment) {
  if (!valid(segment)) return;
  // The momentary mode clears the others just as select-one does. Deselecting touches the given
  // segment alone, and a disabled segment can still be selected.
  if (selected && tracking_mode_ != kSegmentSwitchTrackingSelectAny) {
    for (Segment& s : segments_) s.selected = false;
  }
  segments_[size_t(segment)].selected = selected;
  update();
}

qint64 SegmentedControl::selectedSegment() const {
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i].selected) return static_cast<qint64>(i);
  }
  return -1;
}

void SegmentedControl::setSelectedSegment(qint64 segment) {
  if (!valid(segment)) {
    for (Segment& s : segments_) s.selected = false;
    update();
    return;
  }
  // In select-any mode this adds to the selection: with 0 selected, choosing 2 leaves both
  // selected and selectedSegment still returns 0.
  setSelected(true, segment);
}

}  // namespace platform
