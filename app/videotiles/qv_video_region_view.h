// QVVideoRegionView: the video panel's region of tiles. It keeps one tile record per user with
// video (videoItemInfos, keyed by ID text), the ID list of the users shown (videoItemIDs, in the
// last reorder's order, at most maxVideos), and a pool of tile views (videoSubviews, grown one
// view at a time up to maxVideos, never shrunk) whose order is the grid's order.
//
// - Records and pool (qv_video_region_view.cpp): lookups, binding a pool view to a user (which
//   asks the bridge to display that user's video) and releasing it (undisplay).
// - Sort and remap (qv_video_region_sort.cpp): who gets a tile and where: the active video user,
//   presenters, hosts, then the newest records; the first of them and a host take the first cells.
// - Layouts and show modes (qv_video_region_layout.cpp): the numbered n x n grid, the one-tile
//   full screen with its strip of small tiles, which tiles' video plays, the full-screen posts.
// - Meeting events (qv_video_region_events.cpp): joins and quits, roles, levels, keys and clicks.
//
// A user ID of 0 names nobody: every lookup with it yields nothing. The region owns its
// records; the pool's views are its subviews. Main thread only.
#pragma once

#include "app/platform/foundation/notification_center.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <vector>

#include "app/videotiles/qv_video_item_info.h"
#include "app/viewkit/views/base_view.h"

class QVVideoItemView;

class QVVideoRegionView : public QVBaseView {
  Q_OBJECT
 public:
  ~QVVideoRegionView() override;
  void initWithFrame(const platform::Rect& frame) override;

  qint64 maxVideos = 16;
  bool hasOneVideoMode = true;
  qint64 lastShowMode = 3;
  double leftSpace = 1.0;
  double lineSpace = 1.0;
  qint64 lineSubviews = 1;
  qint64 itemSubviewsMax = 1;
  qint64 activeUserID = 0;
  qint64 fullScreenUserID = 0;
  bool isVideoShowModeFullScreen = false;
  qint64 showMode() const { return show_mode_; }
  void setShowMode(qint64 mode) { show_mode_ = mode; }
  QVBaseView* fullScreenBackSubs() const { return full_screen_back_subs_; }
  // The pool, in display order.
  const std::vector<QVVideoItemView*>& videoSubviews() const { return video_subviews_; }
  QStringList videoItemIDs;
  const QHash<QString, QVVideoItemInfo*>& videoItemInfos() const { return video_item_infos_; }

  // The ID list.
  qint64 numberOfVideoItemIDs() const { return videoItemIDs.size(); }
  bool IDsHasUserID(qint64 userID) const;
  bool IDsInsertUserID(qint64 userID);
  bool IDsRemoveUserID(qint64 userID);
  int IDsIndexOfUserID(qint64 userID) const;
  qint64 userIDOfVideoItemAtIndex(qint64 index) const;
  QVVideoItemInfo* itemViewOfVideoItemAtIndex(qint64 index) const;
  QStringList fixVideoItemIDsList() const;
  void resetVideoItemCountByShowVideoUserList();

  // Records.
  QVVideoItemInfo* getVideoItemInfoByItemID(qint64 userID) const;
  QVVideoItemInfo* insertVideoItemInfoByItemID(qint64 userID);
  // Frees the user's tile view and forgets the record (deleted later, so a caller may still
  // read the returned pointer during this turn of the run loop). The ID list is not touched.
  QVVideoItemInfo* removeVideoItemInfoByItemID(qint64 userID);

  // The pool.
  QVVideoItemView* getVideoItemViewByEmpty() const;
  QVVideoItemView* getVideoItemViewByItemID(qint64 userID) const;
  QVVideoItemView* insertVideoItemViewByItemID(qint64 userID);
  QVVideoItemView* removeVideoItemViewByItemID(qint64 userID);
  // Grows the pool up to the index (below maxVideos).
  QVVideoItemView* getVideoItemViewAtIndex(qint64 index);
  void layoutCurrentVideoItemSubViews(const QVariant& ignored);

  // Sort and remap.
  QStringList resetSortVideoItemInfos(qint64 maxItems);
  QStringList sortWithMyUserListArray(const QStringList& list, qint64 maxItems) const;
  QHash<QString, QDateTime> remapVideoItemViewsWithSortArray(const QStringList& ids);

  // Layouts and show modes.
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void layoutAllSubviews(const platform::Size& ignored);
  void layoutCurrentVideoItemSubViews();
  void layoutCurrentVideoItemFullScreen();
  QVVideoItemView* insertOneItemView();
  QVVideoItemView* itemViewAtIndex(qint64 index) { return getVideoItemViewAtIndex(index); }
  void minimizeDidPush(const QVariant& sender = {});
  void shrinkDidPush(const QVariant& sender = {});
  void expandDidPush(const QVariant& sender = {});
  void maximizeDidPush(const QVariant& sender = {});
  void updateVideoItemsWorkByShowMode(qint64 mode);
  void setVideoItemViewEnterFullScreenMode(qint64 userID);
  void setVideoItemViewExitFullScreenMode(qint64 userID);
  void setMeetingViewExitFullScreenMode(qint64 ignored = 0);
  void drawRect(const platform::Rect& dirty) override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return true; }

  // Meeting events.
  void didUserJoinVideo(qint64 userID);
  void didUserQuitVideo(qint64 userID);
  void resetVideoItemPlayMode();
  void videoViewDoubleTap(const platform::Notification& n);
  void keyDown(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void resetAllItemViewsNameLabel();

 private:
  void insertNotification();
  void uninsertNotification();
  void roomDidChangeRole(const platform::Notification& n);
  void microphoneAudioWaveValue(const platform::Notification& n);
  void speakerAudioWaveValueUserID(const platform::Notification& n);
  void meetingViewWillExitFullScreen(const platform::Notification& n);
  void videoItemViewFullScreenButtonDidPress(const platform::Notification& n);
  void leaveTileFullScreen();
  void postFullScreen(const char* name, qint64 userID);
  void moveInPool(QVVideoItemView* view, int index);
  void layoutGrid();

  qint64 show_mode_ = 3;
  QVBaseView* full_screen_back_subs_ = nullptr;
  std::vector<QVVideoItemView*> video_subviews_;
  QHash<QString, QVVideoItemInfo*> video_item_infos_;
};
