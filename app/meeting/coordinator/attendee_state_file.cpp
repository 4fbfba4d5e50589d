#include "app/meeting/coordinator/attendee_state_file.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"

namespace {

constexpr char kVariable[] = "PELTRIX_TEST_STATE_FILE";

// The notifications after which the attendee data may have changed.
constexpr const char* kObserved[] = {
    QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_,
    QVNotif::broadcastManager_didSelfLeaveBroadcastFor_,
    QVNotif::broadcastManager_didReceiveOtherUser_,
    QVNotif::broadcastManager_didUpdateUserInfo_updateFlag_,
    QVNotif::broadcastManager_didLoseOtherUser_,
};

std::unique_ptr<QVAttendeeStateFile>& installed() {
  static std::unique_ptr<QVAttendeeStateFile> observer;
  return observer;
}

QJsonObject& attendeeRows() {
  static QJsonObject rows;
  return rows;
}

QJsonObject& sections() {
  static QJsonObject named;
  return named;
}

}  // namespace

QVAttendeeStateFile::QVAttendeeStateFile(QString path) : path_(std::move(path)) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : kObserved) center.addObserver(this, &QVAttendeeStateFile::changed, QString::fromLatin1(name));
}

QVAttendeeStateFile::~QVAttendeeStateFile() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVAttendeeStateFile::installFromEnvironment() {
  const QString path = qEnvironmentVariable(kVariable);
  installed().reset();
  if (!path.isEmpty()) installed() = std::make_unique<QVAttendeeStateFile>(path);
}

bool QVAttendeeStateFile::isInstalled() { return installed() != nullptr; }

void QVAttendeeStateFile::setAttendeeRows(const QJsonObject& rows) {
  attendeeRows() = rows;
  if (installed()) installed()->write();
}

void QVAttendeeStateFile::setSection(const QString& name, const QJsonObject& section) {
  sections().insert(name, section);
  if (installed()) installed()->write();
}

void QVAttendeeStateFile::changed(const platform::Notification& n) {
  // The departure is posted while the departing session is still in the table.
  int64_t leaving = 0;
  if (n.name == QLatin1String(QVNotif::broadcastManager_didLoseOtherUser_))
    leaving = n.object.toMap().value(QStringLiteral("loseUserID")).toLongLong();
  write(leaving);
}

QByteArray QVAttendeeStateFile::attendeeData(int64_t leavingUserID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  std::vector<QVUserSessionPtr> present;
  for (const QString& key : center->activeUserList().keys()) {
    const QVUserSessionPtr session = center->activeUserSessions().value(key);
    if (session && session->userID() != leavingUserID) present.push_back(session);
  }
  // The table is keyed by decimal text, whose order is not the numbers' order.
  std::sort(present.begin(), present.end(),
            [](const QVUserSessionPtr& a, const QVUserSessionPtr& b) { return a->userID() < b->userID(); });
  QJsonArray participants;
  for (const QVUserSessionPtr& session : present) {
    const YWUserInfoPtr& info = session->userInfo();
    participants.append(QJsonObject{{QStringLiteral("userID"), qint64(session->userID())},
                                    {QStringLiteral("userName"), session->userName()},
                                    {QStringLiteral("role"), qint64(info ? info->role : 0)},
                                    {QStringLiteral("status"), qint64(info ? info->status : 0)},
                                    {QStringLiteral("order"), qint64(info ? info->order : 0)},
                                    {QStringLiteral("userType"), qint64(info ? info->userType : 0)}});
  }
  QJsonObject data{{QStringLiteral("myUserID"), qint64(center->myUserID())},
                   {QStringLiteral("participants"), participants}};
  if (!attendeeRows().isEmpty()) data.insert(QStringLiteral("attendeeRows"), attendeeRows());
  for (auto it = sections().constBegin(); it != sections().constEnd(); ++it) data.insert(it.key(), it.value());
  return QJsonDocument(data).toJson(QJsonDocument::Compact) + '\n';
}

bool QVAttendeeStateFile::write(int64_t leavingUserID) {
  // Written beside the target and renamed over it, so that a reader sees the old file or the new
  // one. Not synced to disk as QSaveFile's commit is: the file serves the tests' readers, not a
  // restart after a crash, and a sync on a busy disk held the main thread for milliseconds to
  // tens of them at every change, several times for one arrival.
  const QString temporary = path_ + QStringLiteral(".writing");
  QFile out(temporary);
  const QByteArray text = attendeeData(leavingUserID);
  bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() && out.flush();
  QString error = out.errorString();
  out.close();
  if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path_).constData()) != 0) {
    written = false;
    error = QString::fromLocal8Bit(std::strerror(errno));
  }
  if (!written) QFile::remove(temporary);
  if (!written && !warned_) {
    warned_ = true;
    platform::log(QStringLiteral("attendee state file not written: %1").arg(error));
  }
  return written;
}
