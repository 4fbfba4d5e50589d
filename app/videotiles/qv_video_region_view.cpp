/*
 * Keeps three structures in step: the ordered list of shown IDs, the records by user and the pool
 * of reusable tile views. The list and the records use the ID as text, while a pool view carries
 * the number itself, and a record points to its view through itemView. To bind a user, a free view
 * is first given the ID, then insertVideoItemViewByItemID links the record and starts the video.
 * Releasing stops the video, clears the link and sets the view's ID back to 0, which makes it free
 * again.
 */
#include "app/videotiles/qv_video_region_view.h"

#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/video_tiles_state_report.h"

namespace {

QString idText(qint64 userID) { return QVCoreUtility::stringForLongLong(userID); }

}  // namespace

void QVVideoRegionView::initWithFrame(const platform::Rect& frame) {
  QVBaseView::initWithFrame(frame);
  setXRadius(0);
  setYRadius(0);
  lineSpace = 1.0;
  leftSpace = 1.0;
  lineSubviews = 1;
  itemSubviewsMax = 1;
  hasOneVideoMode = false;
  hasOneVideoMode = true;
  maxVideos = 16;
  setAutoresizesSubviews(true);
  // The spaces, hasOneVideoMode and maxVideos have to be set by now: this call derives the grid
  // size from them and runs the first layout, whose view lookups reject indices at or past
  // maxVideos.
  installAllSubviews();
  insertNotification();
  show_mode_ = 3;
  lastShowMode = 3;
  QVVideoTilesStateReport::attachIfInstalled(this);
}

QVVideoRegionView::~QVVideoRegionView() {
  // Notifications are detached first, while the containers their handlers may use are still
  // intact.
  uninsertNotification();
  video_subviews_.clear();
  videoItemIDs.clear();
  // The records are also children of the region; deleting one here takes it off the child list, so
  // it is not deleted twice.
  for (QVVideoItemInfo* info : std::as_const(video_item_infos_)) delete info;
  video_item_infos_.clear();
}

// ---- The ID list -----------------------------------------------------------------------------

bool QVVideoRegionView::IDsHasUserID(qint64 userID) const { return userID != 0 && videoItemIDs.contains(idText(userID)); }

bool QVVideoRegionView::IDsInsertUserID(qint64 userID) {
  if (userID == 0) return false;
  // A duplicate leaves the list and its order unchanged, yet the result is still true. The length
  // is not limited here; resetVideoItemCountByShowVideoUserList trims it from the end.
  if (!videoItemIDs.contains(idText(userID))) videoItemIDs << idText(userID);
  return true;
}

bool QVVideoRegionView::IDsRemoveUserID(qint64 userID) {
  if (userID != 0) videoItemIDs.removeAll(idText(userID));
  return false;
}

int QVVideoRegionView::IDsIndexOfUserID(qint64 userID) const {
  return userID == 0 ? -1 : int(videoItemIDs.indexOf(idText(userID)));
}

qint64 QVVideoRegionView::userIDOfVideoItemAtIndex(qint64 index) const {
  // An index out of range gives 0, which itemViewOfVideoItemAtIndex in turn resolves to a null
  // record.
  if (index < 0 || index >= videoItemIDs.size()) return 0;
  return QVCoreUtility::longlongForString(videoItemIDs.at(index));
}

QVVideoItemInfo* QVVideoRegionView::itemViewOfVideoItemAtIndex(qint64 index) const {
  return getVideoItemInfoByItemID(userIDOfVideoItemAtIndex(index));
}

QStringList QVVideoRegionView::fixVideoItemIDsList() const {
  if (!isVideoShowModeFullScreen) return videoItemIDs;
  // The full-screen user comes first and is not repeated: 7, 8, 9 with 8 in full screen gives 8,
  // 7, 9. The stored list stays as it is.
  QStringList list{idText(fullScreenUserID)};
  for (const QString& id : videoItemIDs)
    if (!list.contains(id)) list << id;
  return list;
}

void QVVideoRegionView::resetVideoItemCountByShowVideoUserList() {
  while (videoItemIDs.size() > maxVideos) videoItemIDs.removeLast();
}

// ---- Records ---------------------------------------------------------------------------------

QVVideoItemInfo* QVVideoRegionView::getVideoItemInfoByItemID(qint64 userID) const {
  return userID == 0 ? nullptr : video_item_infos_.value(idText(userID), nullptr);
}

QVVideoItemInfo* QVVideoRegionView::insertVideoItemInfoByItemID(qint64 userID) {
  if (userID == 0) return nullptr;
  // An existing record is returned untouched, so its joinDate, which the sort ranks by, survives
  // repeated calls.
  if (QVVideoItemInfo* info = getVideoItemInfoByItemID(userID)) return info;
  auto* info = new QVVideoItemInfo();
  info->setParent(this);
  info->userID = userID;
  info->joinDate = QDateTime::currentDateTimeUtc();
  info->memoryWarning = false;
  video_item_infos_.insert(idText(userID), info);
  return info;
}

QVVideoItemInfo* QVVideoRegionView::removeVideoItemInfoByItemID(qint64 userID) {
  QVVideoItemInfo* info = getVideoItemInfoByItemID(userID);
  if (info == nullptr) return nullptr;
  if (QVVideoItemView* view = info->itemView.data()) {
    // The video is stopped while the view still carries its user ID; resetting the ID then returns
    // the view to the free ones.
    view->undisplayVideo();
    view->resetUserID(0);
    info->itemView.clear();
  }
  video_item_infos_.remove(idText(userID));
  info->deleteLater();
  return info;
}

// ---- The pool --------------------------------------------------------------------------------

QVVideoItemView* QVVideoRegionView::getVideoItemViewByEmpty() const {
  for (QVVideoItemView* view : video_subviews_)
    if (view->userID() == 0) return view;
  return nullptr;
}

QVVideoItemView* QVVideoRegionView::getVideoItemViewByItemID(qint64 userID) const {
  if (userID == 0) return nullptr;
  for (QVVideoItemView* view : video_subviews_)
    if (view->userID() == userID) return view;
  return nullptr;
}

// Does not pick a free view: the caller must already have given one this ID. Otherwise the result
// is null and the record's link is cleared. Without a record, the view is returned but no video is
// started.
QVVideoItemView* QVVideoRegionView::insertVideoItemViewByItemID(qint64 userID) {
  if (userID == 0) return nullptr;
  QVVideoItemView* view = getVideoItemViewByItemID(userID);
  if (view != nullptr) view->resetUserID(userID);
  if (QVVideoItemInfo* info = getVideoItemInfoByItemID(userID)) {
    info->itemView = view;
    if (view != nullptr) {
      view->resetVideoLabel();
      view->displayVideo();
    }
  }
  return view;
}

QVVideoItemView* QVVideoRegionView::removeVideoItemViewByItemID(qint64 userID) {
  if (userID == 0) return nullptr;
  QVVideoItemView* view = getVideoItemViewByItemID(userID);
  // The view keeps its user ID, so it does not count as free until the caller resets it to 0, as
  // the remap does.
  if (view != nullptr) view->undisplayVideo();
  if (QVVideoItemInfo* info = getVideoItemInfoByItemID(userID)) info->itemView.clear();
  return view;
}

QVVideoItemView* QVVideoRegionView::getVideoItemViewAtIndex(qint64 index) {
  if (index < 0 || index >= maxVideos) return nullptr;
  while (qint64(video_subviews_.size()) <= index && qint64(video_subviews_.size()) < maxVideos) insertOneItemView();
  return index < qint64(video_subviews_.size()) ? video_subviews_[size_t(index)] : nullptr;
}

void QVVideoRegionView::layoutCurrentVideoItemSubViews(const QVariant&) {
  // Asking for each index grows the pool to maxVideos. Views past the grid are hidden here,
  // because layoutGrid visits just its own cells.
  for (qint64 i = 0; i < maxVideos; ++i) {
    QVVideoItemView* view = getVideoItemViewAtIndex(i);
    if (view != nullptr && i >= itemSubviewsMax) view->setHidden(true);
  }
  if (lineSubviews != 0 && itemSubviewsMax != 0) {
    QPointer<QVVideoRegionView> self(this);
    QVDispatchThreadHelp::callInMainThread([self] { if (self) self->layoutCurrentVideoItemSubViews(); });
  }
}

void QVVideoRegionView::moveInPool(QVVideoItemView* view, int index) {
  auto it = std::find(video_subviews_.begin(), video_subviews_.end(), view);
  if (it == video_subviews_.end()) return;
  // The index refers to the pool after this removal: moving A to 2 in A, B, C, D gives B, C, A, D.
  // It must not be negative; one past the end appends. Frames follow at the next layout.
  video_subviews_.erase(it);
  if (index >= int(video_subviews_.size())) {
    video_subviews_.push_back(view);
  } else {
    video_subviews_.insert(video_subviews_.begin() + index, view);
  }
}
