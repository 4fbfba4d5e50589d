// QVLeftToolBarInfo: the process-wide table behind the left tool bar's items. One record per tag
// holds whether the item has a triangle button and the names of its pictures per presentation
// and state; the item views cache their decoded pictures in the same record. The table keeps the
// network-state record's pictures in step with the network level and the server's reachability
// and announces each change with "leftToolBarItem_resetNetStateImage:" on a later pass of the
// main run loop. The table owns its records; they live as long as the process.
// Main thread only (the records are not locked).
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/resources/image_source.h"

enum QVLeftToolBarItemTag : int64_t {
  QVLeftToolBarItemTagAudio = 1,
  QVLeftToolBarItemTagPhone = 3,
  QVLeftToolBarItemTagVideo = 4,
  QVLeftToolBarItemTagShare = 5,
  QVLeftToolBarItemTagChat = 6,
  QVLeftToolBarItemTagHandUp = 7,
  QVLeftToolBarItemTagMore = 8,
  QVLeftToolBarItemTagNetState = 9,
  QVLeftToolBarItemTagTriangle = 16,
};

// One item's record: texts under string keys ("itemTag", "hasTriangle", the image names) and the
// cached pictures under the name's "SourceData" key. A QObject so that notifications can carry it.
class QVLeftToolBarItemInfo : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool hasKey(const QString& key) const { return texts_.contains(key) || images_.contains(key); }
  // The text under the key; a null string when there is none.
  QString text(const QString& key) const { return texts_.value(key); }
  void setText(const QString& key, const QString& value) { texts_.insert(key, value); }
  QVImageDataRef image(const QString& key) const { return images_.value(key); }
  void setImage(const QString& key, const QVImageDataRef& image) { images_.insert(key, image); }
  void removeKey(const QString& key) {
    texts_.remove(key);
    images_.remove(key);
  }
  QStringList keys() const { return QStringList(texts_.keys()) + QStringList(images_.keys()); }

 private:
  QMap<QString, QString> texts_;
  QMap<QString, QVImageDataRef> images_;
};

class QVLeftToolBarInfo : public QObject {
  Q_OBJECT
 public:
  // Made on first use, thread-safely; never released.
  static QVLeftToolBarInfo* sharedInstance();
  ~QVLeftToolBarInfo() override;

  void initVariable();
  void installNotification();
  void uninstallNotification();

  QVLeftToolBarItemInfo* itemInfoByTag(int64_t tag) const;
  // The tags of the shown items, as decimal texts, for any user.
  QStringList itemInfosByUserID(int64_t user_id) const;
  const QList<QVLeftToolBarItemInfo*>& itemInfos() const { return item_infos_; }
  void setItemInfos(const QList<QVLeftToolBarItemInfo*>& infos) { item_infos_ = infos; }
  const QMap<QString, QVLeftToolBarItemInfo*>& itemInfosMap() const { return item_infos_map_; }
  void setItemInfosMap(const QMap<QString, QVLeftToolBarItemInfo*>& map) { item_infos_map_ = map; }

  static QString imageNameSourceKey(const QString& name);
  void resetNetStateImageFileWithLevel(uint8_t level);
  void cleanCachedImageDataWithItemInfo(QVLeftToolBarItemInfo* info);
  void resetNetStateImageWithItemInfo(QVLeftToolBarItemInfo* info, const QString& file_name);
  void reachabilityChanged(const platform::Notification& n);
  // While the meeting's link is down (from the engine's reconnect until the room is joined
  // again) the network-state item shows no bars whatever level the reports give.
  bool isLinkDown() const { return link_down_; }
  void linkWillReconnect(const platform::Notification& n);
  void linkDidJoin(const platform::Notification& n);

  // The ten keys the network-state picture is written to (the Disable pair excepted).
  static const QStringList& netStateImageKeys();

 private:
  QVLeftToolBarInfo();

  QList<QVLeftToolBarItemInfo*> item_infos_;
  QMap<QString, QVLeftToolBarItemInfo*> item_infos_map_;
  bool link_down_ = false;
};
