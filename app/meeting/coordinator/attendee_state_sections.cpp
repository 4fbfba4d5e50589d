/*
 * Builds the JSON sections from the live meeting state and keeps a small record of what has
 * passed. The free functions read QVMeetingCenter afresh on each call and hold nothing in between.
 * The record is fed from two sides, note() for notifications and noteOwnAnnotation() for the local
 * user's strokes; both end in the same annotation helpers, so documents() counts them together.
 * connection() and documents() join the record with the live state, while events() gives recorded
 * times alone. Notifications have to reach note() in the order they were posted, since a reconnect
 * empties the documents and a join ends the reconnect.
 */
#include "app/meeting/coordinator/attendee_state_sections.h"

#include <algorithm>
#include <vector>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/notification_center.h"

namespace {

// The tests go from absence to detail, and mute is asked about only for an open microphone: one
// that is closed and muted at once reads "closed".
QString microphoneState(const YWUserInfo* info) {
  if (info == nullptr || !info->hasMicrophone()) return QStringLiteral("none");
  if (!info->isMicrophoneOpen()) return QStringLiteral("closed");
  return info->isMicrophoneMute() ? QStringLiteral("muted") : QStringLiteral("open");
}

// A missing device wins over the open flag, so without a camera the answer is "none" whatever
// isCameraOpen() says.
QString cameraState(const YWUserInfo* info) {
  if (info == nullptr || !info->hasCamera()) return QStringLiteral("none");
  return info->isCameraOpen() ? QStringLiteral("open") : QStringLiteral("closed");
}

// The tables are keyed by decimal text, whose order is not the numbers' order.
QJsonArray idsOf(const QMap<QString, QString>& table) {
  // As text "10" comes before "9"; converted and sorted, the two come out as 9, 10.
  std::vector<qint64> ids;
  for (const QString& key : table.keys()) ids.push_back(key.toLongLong());
  std::sort(ids.begin(), ids.end());
  QJsonArray out;
  for (qint64 id : ids) out.append(id);
  return out;
}

// Compares the characters, not the pointers, and builds no QString for the constant; note() may
// run ten of these tests on one notification.
bool is(const platform::Notification& n, const char* name) { return n.name == QLatin1String(name); }

}  // namespace

namespace attendee_state {

// Leaves out the one user given, even while the state still lists them. An ID that no session has
// leaves the list whole.
QJsonArray participants(int64_t leavingUserID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  std::vector<QVUserSessionPtr> present;
  // Presence is decided by activeUserList, the details come from the session table. A listed user
  // without a session is passed over, so the result can be shorter than the list.
  for (const QString& key : center->activeUserList().keys()) {
    const QVUserSessionPtr session = center->activeUserSessions().value(key);
    if (session && session->userID() != leavingUserID) present.push_back(session);
  }
  std::sort(present.begin(), present.end(),
            [](const QVUserSessionPtr& a, const QVUserSessionPtr& b) { return a->userID() < b->userID(); });
  QJsonArray out;
  for (const QVUserSessionPtr& session : present) {
    // Null when the session has no user record. Role, status, order and type then read 0, both
    // devices "none" and the hand false, while ID, name and level still come from the session.
    const YWUserInfo* info = session->userInfo().get();
    // The qint64 casts pick one QJsonValue constructor; where int64_t is long, the bare value
    // would be ambiguous.
    out.append(QJsonObject{{QStringLiteral("userID"), qint64(session->userID())},
                           {QStringLiteral("userName"), session->userName()},
                           {QStringLiteral("role"), qint64(info ? info->role : 0)},
                           {QStringLiteral("status"), qint64(info ? info->status : 0)},
                           {QStringLiteral("order"), qint64(info ? info->order : 0)},
                           {QStringLiteral("userType"), qint64(info ? info->userType : 0)},
                           {QStringLiteral("microphone"), microphoneState(info)},
                           {QStringLiteral("camera"), cameraState(info)},
                           {QStringLiteral("hand"), info != nullptr && info->isHandup()},
                           {QStringLiteral("level"), qint64(session->speakerWaveValue())}});
  }
  return out;
}

// Activity and availability are separate flags, set by separate callbacks: "microphone" false
// beside "microphoneAvailable" true is a device that is there but not active.
QJsonObject audio() {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return QJsonObject{{QStringLiteral("microphone"), center->myMicrophoneIsActivate()},
                     {QStringLiteral("microphoneAvailable"), center->myMicrophoneIsHas()},
                     {QStringLiteral("microphoneVolume"), qint64(center->myMicrophoneVolume())},
                     {QStringLiteral("speaker"), center->mySpeakerIsActivate()},
                     {QStringLiteral("speakerAvailable"), center->mySpeakerIsHas()},
                     {QStringLiteral("speakerVolume"), qint64(center->mySpeakerVolume())},
                     {QStringLiteral("camera"), center->myCameraIsActivate()}};
}

// The two values are read independently, so a reader must not take it for granted that the active
// user is among "users".
QJsonObject tiles() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return QJsonObject{{QStringLiteral("users"), idsOf(center->activeVideoUserList())},
                     {QStringLiteral("activeUserID"), qint64(center->activeVideoUserID())}};
}

QJsonObject share() {
  return QJsonObject{{QStringLiteral("userID"), qint64(QVMeetingCenter::sharedInstance()->activeDesktopShareUserID())}};
}

// "status" is the state's own number, not turned into a word as the microphone's is.
QJsonObject media() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return QJsonObject{{QStringLiteral("userID"), qint64(center->activeLodVideoUserID())},
                     {QStringLiteral("status"), qint64(center->lodVideoStatus())},
                     {QStringLiteral("users"), idsOf(center->activeLodVideoUserList())}};
}

// Three keys differ from the state's names: "as" is the ASStream flag, "qa" the Question flag and
// "vote" the Investigation flag.
QJsonObject modules() {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return QJsonObject{{QStringLiteral("audio"), center->moduleInitAudio()},
                     {QStringLiteral("video"), center->moduleInitVideo()},
                     {QStringLiteral("media"), center->moduleInitMedia()},
                     {QStringLiteral("as"), center->moduleInitASStream()},
                     {QStringLiteral("document"), center->moduleInitDocument()},
                     {QStringLiteral("chat"), center->moduleInitChat()},
                     {QStringLiteral("qa"), center->moduleInitQuestion()},
                     {QStringLiteral("vote"), center->moduleInitInvestigation()}};
}

}  // namespace attendee_state

// The first matching name ends the search. True means the name is followed, not that something
// changed: a second displayed video returns true and leaves the record as it was.
bool QVAttendeeMeetingRecord::note(const platform::Notification& n) {
  const QVariantMap object = n.object.toMap();
  if (is(n, QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_)) {
    reconnecting_ = false;
    // Zero stands for "not yet", so a rejoin keeps the first time: joins at 5000 and 9000 leave
    // 5000.
    if (join_ns_ == 0) join_ns_ = platform::Clock::steadyNs();
    return true;
  }
  if (is(n, QVNotif::broadcastManagerWillStartReconnect_)) {
    reconnecting_ = true;
    // Counts starts, not successful returns: three starts without a join between them give 3.
    ++reconnects_;
    // A restarted server knows nothing of the meeting's documents.
    documents_.clear();
    return true;
  }
  if (is(n, QVNotif::broadcastManager_didSelfLeaveBroadcastFor_)) {
    // connection() tests this flag before the work status, so leaving in the middle of a reconnect
    // would otherwise go on reading "reconnecting".
    reconnecting_ = false;
    return true;
  }
  if (is(n, QVNotif::broadcastManager_didDisplayVideo_)) {
    if (first_tile_ns_ == 0) first_tile_ns_ = platform::Clock::steadyNs();
    return true;
  }
  if (is(n, QVNotif::broadcastManager_didActivateDesktopShare_)) {
    const qint64 sharer = object.value(QStringLiteral("userID")).toLongLong();
    // The local user's own share sets no time, which leaves the field open for the first share by
    // someone else. With own ID 7, a share by 7 keeps 0 and a later one by 9 is stamped.
    if (first_share_ns_ == 0 && sharer != QVMeetingCenter::sharedInstance()->myUserID())
      first_share_ns_ = platform::Clock::steadyNs();
    return true;
  }
  for (const char* name :
       {QVNotif::broadcastManager_didOpenDocument_, QVNotif::broadcastManager_didCloseDocument_,
        QVNotif::broadcastManager_didSlideToPage_ofDoc_step_, QVNotif::broadcastManager_didReceiveAnno_onPage_ofDoc_,
        QVNotif::broadcastManager_didRemoveAnno_onPage_ofDoc_}) {
    if (!is(n, name)) continue;
    noteDocument(n.name, object);
    return true;
  }
  return false;
}

// The last branch takes whatever name is left as a removal. A name added to the list in note()
// therefore needs its own branch here too.
void QVAttendeeMeetingRecord::noteDocument(const QString& name, const QVariantMap& object) {
  const QString id = object.value(QStringLiteral("docID")).toString();
  if (id.isEmpty()) return;
  const QString page = object.value(QStringLiteral("pageID")).toString();
  if (name == QLatin1String(QVNotif::broadcastManager_didOpenDocument_)) {
    // Opening a document already known renews only its name; page, step and annotations stay.
    documents_[id].name = object.value(QStringLiteral("docName")).toString();
  } else if (name == QLatin1String(QVNotif::broadcastManager_didCloseDocument_)) {
    documents_.remove(id);
  } else if (name == QLatin1String(QVNotif::broadcastManager_didSlideToPage_ofDoc_step_)) {
    // A slide, like an arriving annotation, makes the entry when there is none, so a document can
    // be listed with an empty name until its opening is noted.
    documents_[id].page = page;
    documents_[id].step = object.value(QStringLiteral("step")).toLongLong();
  } else if (name == QLatin1String(QVNotif::broadcastManager_didReceiveAnno_onPage_ofDoc_)) {
    addAnnotation(id, page, object.value(QStringLiteral("annoID")).toString());
  } else {
    removeAnnotation(id, page, object.value(QStringLiteral("annoID")).toString());
  }
}

// This path does not pass noteDocument's test for an empty document ID, so the caller has to give
// a real one.
void QVAttendeeMeetingRecord::noteOwnAnnotation(const QString& docID, const QString& pageID, const QString& annoID,
                                                bool added) {
  if (added)
    addAnnotation(docID, pageID, annoID);
  else
    removeAnnotation(docID, pageID, annoID);
}

void QVAttendeeMeetingRecord::addAnnotation(const QString& docID, const QString& pageID, const QString& annoID) {
  // Without an ID (no annotation came with the notification) each arrival counts alone.
  QSet<QString>& ids = documents_[docID].annotations[pageID];
  // The size is taken before the insertion: beside two named IDs a nameless arrival becomes "#2"
  // and the count 3. A named ID that comes again leaves the count alone.
  ids.insert(annoID.isEmpty() ? QStringLiteral("#%1").arg(ids.size()) : annoID);
}

// Both contains() tests come before operator[], which would create an empty document or page that
// documents() then lists.
void QVAttendeeMeetingRecord::removeAnnotation(const QString& docID, const QString& pageID, const QString& annoID) {
  // A removal the record never saw arrive takes nothing away; ID 0 takes the whole page's.
  if (!documents_.contains(docID) || !documents_[docID].annotations.contains(pageID)) return;
  // Clearing keeps the page itself, so documents() shows it with a count of 0.
  if (annoID == QLatin1String("0"))
    documents_[docID].annotations[pageID].clear();
  else
    documents_[docID].annotations[pageID].remove(annoID);
}

QJsonObject QVAttendeeMeetingRecord::connection() const {
  // A bit mask, in which several bits may be set. The order of the tests below decides: a
  // reconnect hides the mask, joined wins over left, and with none of these bits set the state is
  // "connecting".
  const int64_t work = QVMeetingCenter::sharedInstance()->myWorkStatus();
  QString state = QStringLiteral("connecting");
  if (reconnecting_) state = QStringLiteral("reconnecting");
  else if ((work & QVWorkStatusJoined) != 0) state = QStringLiteral("joined");
  else if ((work & (QVWorkStatusLeft | QVWorkStatusTerminated)) != 0) state = QStringLiteral("left");
  return QJsonObject{{QStringLiteral("state"), state}, {QStringLiteral("reconnects"), reconnects_}};
}

// Steady-clock values are no time of day; only their differences mean something, such as
// firstTileNs less joinNs, and only when both are non-zero.
QJsonObject QVAttendeeMeetingRecord::events() const {
  return QJsonObject{{QStringLiteral("joinNs"), join_ns_},
                     {QStringLiteral("firstTileNs"), first_tile_ns_},
                     {QStringLiteral("firstShareNs"), first_share_ns_}};
}

// "selected" is read live and "open" comes from the record, so the two may differ, as after a
// reconnect has emptied the record.
QJsonObject QVAttendeeMeetingRecord::documents() const {
  QJsonObject selected;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (auto it = center->selectDocumentNameMap().constBegin(); it != center->selectDocumentNameMap().constEnd(); ++it)
    selected.insert(it.key(), it.value());
  QJsonArray open;
  // Goes by the text order of the document IDs, unlike the user lists: "10" stands before "9".
  for (auto it = documents_.constBegin(); it != documents_.constEnd(); ++it) {
    QJsonObject annotations;
    for (auto page = it->annotations.constBegin(); page != it->annotations.constEnd(); ++page)
      annotations.insert(page.key(), qint64(page.value().size()));
    open.append(QJsonObject{{QStringLiteral("id"), it.key()},
                            {QStringLiteral("name"), it->name},
                            {QStringLiteral("page"), it->page},
                            {QStringLiteral("step"), it->step},
                            {QStringLiteral("annotations"), annotations}});
  }
  return QJsonObject{{QStringLiteral("selected"), selected}, {QStringLiteral("open"), open}};
}
