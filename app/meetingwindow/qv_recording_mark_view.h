// QVRecordingMarkView: the mark every participant sees while the meeting is recorded, the host
// included, for as long as the recording lasts: a pill under the logo with the recording dot and
// "录制中", or the pause symbol and "录制已暂停" (paused wins when both bits are set). It shows
// the meeting state's recordingStatus, which a late joiner learns from the room (the host repeats
// each change into the room key "room.recording"), and hides while nothing is recorded.
//
// Made by the live layout in its left column; observes the recording-status event, the local
// join success and the local leave from construction to destruction. Unflipped. Main thread only.
#pragma once

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseLabel;
class QVBaseView;

class QVRecordingMarkView : public QVView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 100;
  static constexpr double kHeight = 24;

  ~QVRecordingMarkView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return false; }

  // Shown or hidden, and its picture and words, by the state's recordingStatus.
  void updateRecordingMark();
  QString markText() const;

 private:
  void statusDidChange(const platform::Notification& n);

  QVBaseView* back_view_ = nullptr;
  QVBaseView* icon_view_ = nullptr;
  QVBaseLabel* text_label_ = nullptr;
  int64_t shown_status_ = -1;
};
