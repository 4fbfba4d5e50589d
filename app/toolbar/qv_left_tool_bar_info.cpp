/*
 * Builds the table of item records once and then keeps the network-state record's picture names
 * current. Three notifications drive the changes: reconnect, join and reachability each turn into
 * a level, and resetNetStateImageFileWithLevel turns the level into a picture name. That method
 * drops the cached pictures, writes the new name and queues a notification, on which the item
 * views reload. The flag link_down_ overrides the level, so its value must be settled before the
 * level is applied.
 */
#include "app/toolbar/qv_left_tool_bar_info.h"

#include <mutex>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"

namespace {

const QString kNetFull = QStringLiteral("LeftToolBar-icon-网络状态-full@2x");
const QString kNetNone = QStringLiteral("LeftToolBar-icon-网络状态-无@2x");

// has_triangle is a text because it is stored unchanged under "hasTriangle" and parsed to a number
// by the item view. A null plain marks the row that has network pictures instead of button
// pictures.
struct ItemSubjects {
  int64_t tag;
  const char* has_triangle;  // null: no entry
  const char* plain;         // subject word of the normal state
  const char* check;         // subject word of the checked state
  bool has_disable;
};

// In building order; the subject words make the names "LeftToolBar-btn-<presentation>-<subject>@2x".
constexpr ItemSubjects kItems[] = {
    {QVLeftToolBarItemTagAudio, "1", "取消静音", "静音", false},
    {QVLeftToolBarItemTagPhone, "1", "电话取消静音", "电话静音", false},
    {QVLeftToolBarItemTagVideo, "1", "打开视频", "停止视频", true},
    {QVLeftToolBarItemTagShare, "0", "数据", "数据", true},
    {QVLeftToolBarItemTagChat, "0", "聊天", "有新消息", false},
    {QVLeftToolBarItemTagHandUp, "0", "举手", "取消举手", false},
    {QVLeftToolBarItemTagMore, "0", "更多", "更多", false},
    {QVLeftToolBarItemTagNetState, "0", nullptr, nullptr, false},
    // The triangle's Disable pair: the video item's drop-down is greyed without a camera.
    {QVLeftToolBarItemTagTriangle, nullptr, "三角更多", "三角更多", true},
};

// For example, "正常" and "静音" give "LeftToolBar-btn-正常-静音@2x".
QString buttonImage(const char* presentation, const char* subject) {
  return QStringLiteral("LeftToolBar-btn-%1-%2@2x").arg(QString::fromUtf8(presentation), QString::fromUtf8(subject));
}

}  // namespace

QVLeftToolBarInfo* QVLeftToolBarInfo::sharedInstance() {
  static QVLeftToolBarInfo* instance = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { instance = new QVLeftToolBarInfo(); });
  return instance;
}

// The records must exist before the observers do, because a notification handler looks up the
// network-state record.
QVLeftToolBarInfo::QVLeftToolBarInfo() {
  initVariable();
  installNotification();
}

QVLeftToolBarInfo::~QVLeftToolBarInfo() { uninstallNotification(); }

const QStringList& QVLeftToolBarInfo::netStateImageKeys() {
  static const QStringList keys = {
      QStringLiteral("imageCut"),    QStringLiteral("imageCheckCut"),    QStringLiteral("imageSmall"),
      QStringLiteral("imageCheckSmall"), QStringLiteral("imageHover"), QStringLiteral("imageCheckHover"),
      QStringLiteral("imageSelect"), QStringLiteral("imageCheckSelect"), QStringLiteral("imageNormal"),
      QStringLiteral("imageCheckNormal")};
  return keys;
}

// Fills local containers first and assigns them at the end. Each record is a child of the table,
// which therefore owns it; the list and the map hold plain pointers to the same objects.
void QVLeftToolBarInfo::initVariable() {
  QList<QVLeftToolBarItemInfo*> infos;
  QMap<QString, QVLeftToolBarItemInfo*> map;
  for (const ItemSubjects& item : kItems) {
    auto* info = new QVLeftToolBarItemInfo(this);
    info->setText(QStringLiteral("itemTag"), QVStringFromLongLong(item.tag));
    if (item.has_triangle != nullptr) info->setText(QStringLiteral("hasTriangle"), QString::fromLatin1(item.has_triangle));
    // The network-state row starts with full bars under the ten keys, until a level says
    // otherwise.
    if (item.plain == nullptr) {
      for (const QString& key : netStateImageKeys()) info->setText(key, kNetFull);
    } else {
      const struct {
        const char* plain_key;
        const char* check_key;
        const char* presentation;
      } pairs[] = {{"imageCut", "imageCheckCut", "浮动小"},     {"imageSmall", "imageCheckSmall", "浮动小"},
                   {"imageHover", "imageCheckHover", "浮动大"}, {"imageSelect", "imageCheckSelect", "选中"},
                   {"imageNormal", "imageCheckNormal", "正常"}, {"imageDisable", "imageCheckDisable", "停用"}};
      for (const auto& pair : pairs) {
        // Rows without a disabled look get no Disable keys at all. The item view tests for the key
        // before it sets that picture on the main button.
        if (qstrcmp(pair.plain_key, "imageDisable") == 0 && !item.has_disable) continue;
        info->setText(QString::fromLatin1(pair.plain_key), buttonImage(pair.presentation, item.plain));
        info->setText(QString::fromLatin1(pair.check_key), buttonImage(pair.presentation, item.check));
      }
    }
    // The phone and triangle records can be reached by tag but stay out of the list, which leaves
    // the same seven tags that itemInfosByUserID returns.
    if (item.tag != QVLeftToolBarItemTagPhone && item.tag != QVLeftToolBarItemTagTriangle) infos.append(info);
    map.insert(QVStringFromLongLong(item.tag), info);
  }
  item_infos_ = infos;
  item_infos_map_ = map;
}

void QVLeftToolBarInfo::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVLeftToolBarInfo::reachabilityChanged,
                     QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_));
  center.addObserver(this, &QVLeftToolBarInfo::linkWillReconnect,
                     QString::fromLatin1(QVNotif::broadcastManagerWillStartReconnect_));
  center.addObserver(this, &QVLeftToolBarInfo::linkDidJoin,
                     QString::fromLatin1(QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_));
}

void QVLeftToolBarInfo::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// An unknown tag gives null, so callers check the result.
QVLeftToolBarItemInfo* QVLeftToolBarInfo::itemInfoByTag(int64_t tag) const {
  return item_infos_map_.value(QVStringFromLongLong(tag), nullptr);
}

QStringList QVLeftToolBarInfo::itemInfosByUserID(int64_t) const {
  QStringList tags;
  for (int64_t tag : {1, 4, 5, 6, 7, 8, 9}) tags << QVStringFromLongLong(tag);
  return tags;
}

// The suffix keeps a cached picture's key apart from the keys that hold names, since both live in
// one record.
QString QVLeftToolBarInfo::imageNameSourceKey(const QString& name) {
  return (name.isNull() ? QString() : name) + QStringLiteral("SourceData");
}

// Maps a level to a picture by lower bounds: 85 fails 90 but passes 80 and gives the "缺1" picture,
// while 9 passes none and keeps kNetNone.
void QVLeftToolBarInfo::resetNetStateImageFileWithLevel(uint8_t level) {
  QString name = kNetNone;
  if (level >= 90) {
    name = kNetFull;
  } else if (level >= 80) {
    name = QStringLiteral("LeftToolBar-icon-网络状态-缺1@2x");
  } else if (level >= 70) {
    name = QStringLiteral("LeftToolBar-icon-网络状态-缺2@2x");
  } else if (level >= 50) {
    name = QStringLiteral("LeftToolBar-icon-网络状态-缺3@2x");
  } else if (level >= 10) {
    name = QStringLiteral("LeftToolBar-icon-网络状态-缺4@2x");
  }
  // This comes after the thresholds so that it wins over them: an unreachable meeting or a broken
  // link shows no bars even at level 90.
  if (!QVMeetingCenter::sharedInstance()->isMeetingReach() || link_down_) name = kNetNone;

  QVLeftToolBarItemInfo* info = itemInfoByTag(QVLeftToolBarItemTagNetState);
  if (info == nullptr) return;
  const QString normal = QStringLiteral("imageNormal");
  // An unchanged name stops here, so repeated reports neither drop the cached pictures nor send a
  // notification.
  if (info->hasKey(normal) && info->text(normal) == name) return;
  // The cache goes first, because its keys are derived from the names still in the record. After
  // the rename the old pictures could no longer be found.
  cleanCachedImageDataWithItemInfo(info);
  resetNetStateImageWithItemInfo(info, name);

  // Announced on a later pass, once the record holds the new name.
  QPointer<QVLeftToolBarItemInfo> record(info);
  QVDispatchThreadHelp::callInMainThread([record] {
    QVariantMap object;
    object.insert(QStringLiteral("itemInfo"), QVariant::fromValue<QObject*>(record.data()));
    object.insert(QStringLiteral("itemTag"), QVStringFromLongLong(QVLeftToolBarItemTagNetState));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(QVToolBarNotif::leftToolBarItem_resetNetStateImage_), object, {}, false);
  });
}

void QVLeftToolBarInfo::cleanCachedImageDataWithItemInfo(QVLeftToolBarItemInfo* info) {
  if (info == nullptr) return;
  for (const QString& key : netStateImageKeys()) info->removeKey(imageNameSourceKey(info->text(key)));
}

// An empty name falls back to full bars, and a null record to the network-state record.
void QVLeftToolBarInfo::resetNetStateImageWithItemInfo(QVLeftToolBarItemInfo* info, const QString& file_name) {
  const QString name = file_name.isEmpty() ? kNetFull : file_name;
  if (info == nullptr) info = itemInfoByTag(QVLeftToolBarItemTagNetState);
  if (info == nullptr) return;
  for (const QString& key : netStateImageKeys()) info->setText(key, name);
}

void QVLeftToolBarInfo::linkWillReconnect(const platform::Notification&) {
  link_down_ = true;
  // The flag is already set, so the result is the no-bars picture whatever level is passed.
  resetNetStateImageFileWithLevel(0);
}

// Full bars until the next report gives its own level, as when the server becomes reachable.
void QVLeftToolBarInfo::linkDidJoin(const platform::Notification&) {
  // A join with no reconnect before it leaves the picture alone.
  if (!link_down_) return;
  // Cleared before the call below, which would otherwise still choose the no-bars picture.
  link_down_ = false;
  resetNetStateImageFileWithLevel(90);
}

void QVLeftToolBarInfo::reachabilityChanged(const platform::Notification&) {
  // While link_down_ is set, the 90 for a reachable server still ends as no bars; linkDidJoin
  // lifts that.
  resetNetStateImageFileWithLevel(QVNetworkReachability::sharedInstance()->isServerReach() ? 90 : 0);
}
