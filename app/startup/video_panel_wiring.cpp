#include "app/startup/video_panel_wiring.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/videotiles/qv_meeting_video_view2.h"
#include "app/videotiles/qv_video_item_info.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/video_tiles_window_hooks.h"

namespace {

QVMeetingWindowView2* meetingWindowView() {
  return qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
}

class MeetingViewState final : public QVVideoTilesWindowHooks {
 public:
  bool isCanDisplayVideoState() override {
    QVMeetingWindowView2* view = meetingWindowView();
    return view != nullptr && view->isCanDisplayVideoState();
  }
  bool isFullScreenViewMode() override {
    QVMeetingWindowView2* view = meetingWindowView();
    return view != nullptr && view->isFullScreenViewMode();
  }
  int64_t theFullScreenState() override {
    QVMeetingWindowView2* view = meetingWindowView();
    return view != nullptr ? view->theFullScreenState() : 0;
  }
  bool isInFullScreenMode() override {
    QVMeetingWindowView2* view = meetingWindowView();
    return view != nullptr && view->isInFullScreenMode();
  }
};

// One record's hooks; a child of the record, so it goes with it.
class RecordHooks final : public QObject, public QVVideoItemInfoHooks {
 public:
  explicit RecordHooks(QVVideoItemInfo* record) : QObject(record), record_(record) {}
  void renderVideoFrame(const YWVideoFramePtr& frame) override { record_->renderVideoFrame(frame); }
  // The tiles draw no RGB frames; only whether one came matters to the record.
  void renderVideoFrameRGB(const YWASStreamFramePtr& frame) override {
    record_->renderVideoFrameRGB(frame ? std::make_shared<YWVideoFrameRGB>() : nullptr);
  }

 private:
  QVVideoItemInfo* record_;
};

// The region's hooks; a child of the region.
class RegionHooks final : public QObject, public QVVideoRegionHooks {
 public:
  explicit RegionHooks(QVVideoRegionView* region) : QObject(region), region_(region) {}
  void didUserJoinVideo(int64_t userID) override { region_->didUserJoinVideo(userID); }
  void didUserQuitVideo(int64_t userID) override { region_->didUserQuitVideo(userID); }
  QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t userID) override {
    QVVideoItemInfo* record = region_->getVideoItemInfoByItemID(userID);
    if (record == nullptr) return nullptr;
    auto* hooks = record->findChild<RecordHooks*>(QString(), Qt::FindDirectChildrenOnly);
    return hooks != nullptr ? hooks : new RecordHooks(record);
  }
  int64_t videoItemInfosCount() override { return region_->videoItemInfos().size(); }
  void resetVideoItemPlayMode() override { region_->resetVideoItemPlayMode(); }

 private:
  QVVideoRegionView* region_;
};

}  // namespace

void installVideoPanelFactory() {
  static MeetingViewState state;
  QVVideoTilesWindowHooks::install(&state);
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  factory.makeVideoPanel = [](const platform::Rect& frame) {
    auto* panel = platform::make<QVMeetingVideoView2>(frame);
    QVVideoPanelView made;
    made.view = panel;
    made.videoView = panel->videoView();
    made.videoRegion = new RegionHooks(panel->videoView());
    return made;
  };
  QVMeetingRegionFactory::install(factory);
}
