// YWLodView: an older media play panel (play/pause button, time line and time text) that fills
// itself from the media events: a start shows the panel to a host or a presenter (role bits 1
// and 4), a pause shows it to everyone with the paused look, a stop hides it. It tells an
// optional recovery delegate what happened. Nothing in the meeting window makes one; the
// gallery shows it. Main thread only.
#pragma once

#include <QtCore/QString>

#include "app/platform/appkit/slider.h"
#include "app/platform/appkit/text_field.h"
#include "app/records/yw_liveod_item.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/qv_view.h"

class YWLodViewDelegate {
 public:
  virtual ~YWLodViewDelegate() = default;
  virtual void onLodStart(bool started) = 0;
  virtual void lodChangeStageStatus(const QString& status) = 0;
  virtual void lodFailed() = 0;
};

class YWLodView : public QVView {
  Q_OBJECT
 public:
  static constexpr int64_t kRoleOrganizer = 1;
  static constexpr int64_t kRoleAssistant = 4;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  // The local user's role bits, read by the start event.
  void setMyUserRole(int64_t role) { myUserRole_ = role; }
  void setRecoveryDelegate(YWLodViewDelegate* delegate) { delegate_ = delegate; }  // not owned

  void settingLodItem(const YWLiveodItem& item);
  // The time text and the time line at a position (milliseconds).
  void update(uint32_t position_ms);
  void OnLodStart(const YWLiveodItemPtr& item);
  void OnLodPause(const YWLiveodItemPtr& item);
  void OnLodStop(const YWLiveodItemPtr& item);
  void OnLodPlaying(const YWLiveodItemPtr& item);
  void OnLodFailed(const QString& id);
  void playPause();
  void playStop() {}
  void changeLodProgress() {}

  platform::View* playPanel() const { return playPanel_; }
  platform::Slider* playtimeline() const { return playtimeline_; }
  platform::TextField* playtime() const { return playtime_; }
  QVBaseButton* pauseButton() const { return pauseButton_; }
  QString pauseButtonImageName() const { return pauseImage_; }

  QString playingId;
  uint32_t currentTime = 0;
  uint32_t totalTime = 0;
  int32_t repeat = 0;
  bool isPause = false;
  bool isLod = false;
  bool imLoding = false;
  QString lodStatus;

 private:
  void setPauseImage(const QString& name);

  platform::View* playPanel_ = nullptr;
  platform::Slider* playtimeline_ = nullptr;
  platform::TextField* playtime_ = nullptr;
  QVBaseButton* pauseButton_ = nullptr;
  QString pauseImage_;
  int64_t myUserRole_ = 0;
  YWLodViewDelegate* delegate_ = nullptr;
};
