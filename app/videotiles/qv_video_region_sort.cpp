// Who gets a tile and where it stands: the reorder ranks the records, keeps the ID list, and the
// remap sizes the grid and binds the pool's views, which decides whose video the engine decodes.
#include <algorithm>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/foundation/log.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"

namespace {

qint64 idOf(const QString& text) { return QVCoreUtility::longlongForString(text); }

struct Rank {
  bool hasSession = false;
  bool active = false;
  bool presenter = false;
  bool host = false;
  QDateTime joined;
};

// Negative: a before b; positive: b before a; 0: equal. `newestFirst` picks the selection order
// (the active user first, newest records first) over the display order (oldest first).
int compare(const Rank& a, const Rank& b, bool selection) {
  if (!a.hasSession) return b.hasSession ? 1 : 0;
  if (!b.hasSession) return -1;
  if (selection) {
    if (a.active) return -1;
    if (b.active) return 1;
  }
  if (a.presenter) return b.presenter ? 0 : -1;
  if (b.presenter) return 1;
  if (a.host) return b.host ? 0 : -1;
  if (b.host) return 1;
  if (a.joined == b.joined) return 0;
  const bool a_first = selection ? a.joined > b.joined : a.joined < b.joined;
  return a_first ? -1 : 1;
}

}  // namespace

QStringList QVVideoRegionView::resetSortVideoItemInfos(qint64 maxItems) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const bool i_host = center->isMyUserRoleOrganizer();
  const bool i_presenter = center->isMyUserRoleLecturer();
  // Listed by join date, then user ID, so equal users keep one order from run to run.
  QList<QVVideoItemInfo*> records = video_item_infos_.values();
  std::sort(records.begin(), records.end(), [](const QVVideoItemInfo* a, const QVVideoItemInfo* b) {
    return a->joinDate != b->joinDate ? a->joinDate < b->joinDate : a->userID < b->userID;
  });
  QStringList keys;
  for (const QVVideoItemInfo* info : records) keys << QVCoreUtility::stringForLongLong(info->userID);
  const QStringList sorted = sortWithMyUserListArray(keys, maxItems);
  const qint64 host = center->getCurrentUserRoleOrganizer();
  if (!sorted.isEmpty()) {
    videoItemIDs.clear();
    for (int i = 0; i < sorted.size(); ++i) {
      videoItemIDs << sorted.at(i);
      if (i != 0) continue;
      const qint64 first = idOf(sorted.at(i));
      if ((i_host || (i_presenter && host == 0)) && center->activeVideoUserID() != first) {
        if (QVMeetingManager* manager = center->broadcastManager()) manager->setVideo(first, true);
      }
    }
  } else {
    for (QVVideoItemInfo* info : std::as_const(video_item_infos_)) info->deleteLater();
    video_item_infos_.clear();
    videoItemIDs.clear();
  }
  resetVideoItemCountByShowVideoUserList();
  remapVideoItemViewsWithSortArray(videoItemIDs);
  return sorted;
}

QStringList QVVideoRegionView::sortWithMyUserListArray(const QStringList& list, qint64 maxItems) const {
  if (list.isEmpty()) return {};
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingManager* manager = center->broadcastManager();
  QStringList candidates;
  QHash<QString, Rank> ranks;
  for (const QString& text : list) {
    const qint64 id = idOf(text);
    if (manager == nullptr || !manager->getUserInfoByID(id)) continue;
    candidates << text;
    Rank rank;
    const QVUserSessionPtr session = center->getUserSessionByID(id);
    rank.hasSession = session && session->userInfo();
    const int64_t role = rank.hasSession ? session->userInfo()->role : 0;
    rank.active = id == center->activeVideoUserID();
    rank.presenter = (role & 0x2) != 0;
    rank.host = (role & 0x1) != 0;
    if (const QVVideoItemInfo* info = getVideoItemInfoByItemID(id)) rank.joined = info->joinDate;
    ranks.insert(text, rank);
  }
  auto by = [&ranks](bool selection) {
    return [&ranks, selection](const QString& a, const QString& b) {
      return compare(ranks.value(a), ranks.value(b), selection) < 0;
    };
  };
  std::stable_sort(candidates.begin(), candidates.end(), by(true));
  if (maxItems >= 0 && candidates.size() > maxItems) candidates = candidates.mid(0, maxItems);
  std::stable_sort(candidates.begin(), candidates.end(), by(false));
  return candidates;
}

QHash<QString, QDateTime> QVVideoRegionView::remapVideoItemViewsWithSortArray(const QStringList& ids) {
  platform::log(QStringLiteral("remapVideoItemViewsWithSortArray"));
  const qsizetype n = ids.size();
  if (n <= 1) {
    lineSubviews = hasOneVideoMode ? 1 : 2;
  } else if (n <= 4) {
    lineSubviews = 2;
  } else if (n <= 9) {
    lineSubviews = 3;
  } else if (n <= 16) {
    lineSubviews = 4;
  }
  itemSubviewsMax = lineSubviews * lineSubviews;

  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  qint64 pin_host = 0;
  QHash<QString, QDateTime> kept;
  for (const QString& text : ids) {
    if (center->getUserRoleByID(idOf(text)) & 0x1) pin_host = idOf(text);
    if (const QVVideoItemInfo* info = getVideoItemInfoByItemID(idOf(text)); info && info->joinDate.isValid())
      kept.insert(text, info->joinDate);
  }
  if (!ids.isEmpty() && idOf(ids.first()) == pin_host) pin_host = 0;

  // Release the users no longer shown; their views stay where they are, free.
  for (QVVideoItemView* view : std::vector<QVVideoItemView*>(video_subviews_)) {
    const qint64 user = view->userID();
    if (user == 0 || kept.contains(QVCoreUtility::stringForLongLong(user))) continue;
    view->undisplayVideo();
    if (QVVideoItemInfo* info = getVideoItemInfoByItemID(user)) info->itemView.clear();
    removeVideoItemViewByItemID(user);
    view->resetUserID(0);
  }
  if (ids.isEmpty()) return kept;
  // Enough views for everyone listed before binding: a user who came while every view was bound
  // (the fifth, the tenth) would otherwise wait for a reorder that may never come.
  getVideoItemViewAtIndex(std::min<qint64>(n, maxVideos) - 1);

  auto pin = [this](qint64 user) {
    if (QVVideoItemView* view = getVideoItemViewByItemID(user)) {
      moveInPool(view, 0);
    } else if (QVVideoItemView* free = getVideoItemViewByEmpty()) {
      free->resetUserID(user);
      moveInPool(free, 0);
      insertVideoItemViewByItemID(user);
    }
  };
  if (pin_host != 0) pin(pin_host);
  pin(idOf(ids.first()));
  for (qsizetype i = 1; i < n; ++i) {
    const qint64 user = idOf(ids.at(i));
    if (getVideoItemViewByItemID(user) != nullptr) continue;
    if (QVVideoItemView* free = getVideoItemViewByEmpty()) {
      free->resetUserID(user);
      insertVideoItemViewByItemID(user);
    }
  }

  // Bound views to the front in pool order, free ones behind them, hidden.
  std::vector<QVVideoItemView*> bound;
  for (QVVideoItemView* view : video_subviews_) {
    if (view->userID() != 0) {
      view->setHidden(false);
      bound.push_back(view);
    } else {
      view->setHidden(true);
    }
  }
  for (size_t k = 0; k < bound.size(); ++k) moveInPool(bound[k], int(k));
  return kept;
}
