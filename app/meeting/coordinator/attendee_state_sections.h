// The sections of the test state file (QVAttendeeStateFile) read from the meeting state: each
// a plain function of QVMeetingCenter as it stands, so a section shows what the program holds,
// never a copy kept beside it. QVAttendeeMeetingRecord keeps what the state has no field for:
// the connection's course, the first times of join, tile and share, and the documents as their
// notifications described them.
//   participants  [{"userID", "userName", "role", "status", "order", "userType", "microphone",
//                   "camera", "hand", "level"}, …] in ascending user-ID order; "microphone" and
//                   "camera" are "none" (no device), "closed", "open" or (microphone) "muted"
//   audio         {"microphone", "microphoneAvailable", "speaker", "speakerAvailable",
//                   "microphoneVolume", "speakerVolume", "camera"}: the local devices as the
//                   state holds them (myMicrophoneIsActivate and its kin)
//   tiles         {"users": [IDs of activeVideoUserList], "activeUserID"}
//   share         {"userID": the sharer, 0 when none}
//   documents     {"selected": {id: name}, "open": [{"id", "name", "page", "step",
//                   "annotations": {pageID: count of distinct annotation IDs, the local
//                   user's own among them}}, …]}
//   media         {"userID", "status", "users": [IDs]}
//   modules       {"audio", "video", "media", "as", "document", "chat", "qa", "vote"}
//   connection    {"state": "joined" | "reconnecting" | "connecting" | "left", "reconnects"}
//   events        {"joinNs", "firstTileNs", "firstShareNs"} (platform::Clock::steadyNs, 0: not yet)
// Main thread only.
#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>

namespace platform {
struct Notification;
}

namespace attendee_state {

QJsonArray participants(int64_t leavingUserID);
QJsonObject audio();
QJsonObject tiles();
QJsonObject share();
QJsonObject media();
QJsonObject modules();

}  // namespace attendee_state

class QVAttendeeMeetingRecord {
 public:
  // Takes in one notification; true when it is one the record follows.
  bool note(const platform::Notification& n);
  QJsonObject connection() const;
  QJsonObject events() const;
  QJsonObject documents() const;
  // The local user's own annotation, added to or taken from the meeting: the engine reports
  // only the others' to this copy, and the drawer's page holds its own too.
  void noteOwnAnnotation(const QString& docID, const QString& pageID, const QString& annoID, bool added);

 private:
  struct Document {
    QString name;
    QString page;
    qint64 step = 0;
    // page ID -> the IDs of its annotations: a stroke arrives step by step under one ID.
    QMap<QString, QSet<QString>> annotations;
  };
  void noteDocument(const QString& name, const QVariantMap& object);
  void addAnnotation(const QString& docID, const QString& pageID, const QString& annoID);
  void removeAnnotation(const QString& docID, const QString& pageID, const QString& annoID);

  bool reconnecting_ = false;
  qint64 reconnects_ = 0;
  qint64 join_ns_ = 0;
  qint64 first_tile_ns_ = 0;
  qint64 first_share_ns_ = 0;
  QMap<QString, Document> documents_;  // by document ID
};
