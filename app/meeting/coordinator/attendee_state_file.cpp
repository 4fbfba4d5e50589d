/*
 * Writes the meeting's current state as one line of JSON to the path an environment variable
 * names, and again when that state may have changed. State notifications enter the record and are
 * written at once, level notifications are throttled, and a repeating poll asks registered
 * providers for their controls. These paths end in writeWith, which builds the text, compares it
 * with the last one and replaces the file. Rows, sections and providers sit in function statics
 * apart from the observer, so they can be set before a file is installed and outlast it, whereas
 * the record goes with its observer.
 */
#include "app/meeting/coordinator/attendee_state_file.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/meeting/coordinator/attendee_state_sections.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/state_notifications.h"

namespace {

constexpr char kVariable[] = "PELTRIX_TEST_STATE_FILE";

// The notifications after which the state the file shows may have changed.
constexpr const char* kObserved[] = {
    QVNotif::broadcastManager_didReceiveBroadcastConnectResult_,
    QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_,
    QVNotif::broadcastManager_didSelfLeaveBroadcastFor_,
    QVNotif::broadcastManagerWillStartReconnect_,
    QVNotif::broadcastManager_didReceiveOtherUser_,
    QVNotif::broadcastManager_didUpdateUserInfo_updateFlag_,
    QVNotif::broadcastManager_didLoseOtherUser_,
    QVNotif::broadcastManager_handUpUser_extraData_,
    QVNotif::broadcastManager_handDownUser,
    QVNotif::broadcastManager_SetRoleLecturer,
    QVNotif::broadcastManager_CancelRoleLecturer,
    QVNotif::broadcastManager_SetRoleOrganizer,
    QVNotif::broadcastManager_CancelRoleOrganizer,
    QVNotif::broadcastManager_didReceiveAudioModuleInitResult_,
    QVNotif::broadcastManager_isMicrophoneAvailable_,
    QVNotif::broadcastManagerDidActivateMicrophone_,
    QVNotif::broadcastManagerDidInactivateMicrophone_,
    QVNotif::broadcastManager_didSetMicrophoneVolume_,
    QVNotif::broadcastManager_isSpeakerAvailable_,
    QVNotif::broadcastManagerDidActivateSpeaker_,
    QVNotif::broadcastManagerDidInactivateSpeaker_,
    QVNotif::broadcastManager_didSetSpeakerVolume_,
    QVNotif::broadcastManager_didReceiveVideoModuleInitResult_,
    QVNotif::broadcastManager_isCameraAvailable_,
    QVNotif::broadcastManagerDidActivateCamera_,
    QVNotif::broadcastManagerDidInactivateCamera_,
    QVNotif::broadcastManager_didDisplayVideo_,
    QVNotif::broadcastManager_didUndisplayVideo_,
    QVNotif::broadcastManager_didVideoSyncDisplay_users_,
    QVNotif::broadcastManager_didSetVideo_active_,
    QVNotif::broadcastManager_didReceiveDesktopShareModuleInitResult_,
    QVNotif::broadcastManager_didActivateDesktopShare_,
    QVNotif::broadcastManagerDidInactivateDesktopShare_,
    QVNotif::broadcastManager_didReceiveLodModuleInitResult_,
    QVNotif::broadcastManager_didLodStart_,
    QVNotif::broadcastManager_didLodFailed_,
    QVNotif::broadcastManager_didLodPlaying_,
    QVNotif::broadcastManager_didLodPause_,
    QVNotif::broadcastManager_didLodStop_,
    QVNotif::broadcastManager_didLodResourceAdd_,
    QVNotif::broadcastManager_didLodResourceRemove_,
    QVNotif::broadcastManager_didReceiveDocModuleInitResult_,
    QVNotif::broadcastManager_didOpenDocument_,
    QVNotif::broadcastManager_didCloseDocument_,
    QVNotif::broadcastManager_didSlideToPage_ofDoc_step_,
    QVNotif::broadcastManager_didReceiveAnno_onPage_ofDoc_,
    QVNotif::broadcastManager_didRemoveAnno_onPage_ofDoc_,
    QVNotif::broadcastManager_didReceiveChatModuleInitResult_,
};

// The levels move several times a second per speaker: they are written at most this often.
constexpr const char* kLevels[] = {
    QVNotif::broadcastManager_microphoneAudioWaveValue_,
    QVNotif::broadcastManager_speakerAudioWaveValue_userID_,
};
// The interval counts from the last write of any kind, since writeWith sets the time for all of
// them. State changes and control changes do not wait for it.
constexpr qint64 kLevelIntervalNs = 250'000'000;

std::unique_ptr<QVAttendeeStateFile>& installedFile() {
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

// One registration together with its cached answer. The QPointer turns null when the owner is
// destroyed, and that is the signal to drop the entry.
struct ControlsProvider {
  QPointer<QObject> owner;
  std::function<QJsonValue()> provide;
  std::function<QByteArray()> key;  // none: every poll asks the provider
  QByteArray lastKey;
  QJsonValue last;
  bool asked = false;
};

QMap<QString, ControlsProvider>& controlsProviders() {
  static QMap<QString, ControlsProvider> providers;
  return providers;
}

// Counts the changes of the providers' answers (and of the set of providers).
quint64& controlsGeneration() {
  // Starts at 1 while a new observer's written_controls_ starts at 0, so the first poll writes the
  // file even with no providers and no notification so far.
  static quint64 generation = 1;
  return generation;
}

// Asks the providers whose answer may have changed; the generation moves when one did.
void refreshControls() {
  // The iterator advances by hand because erase already returns the next entry. The owner is
  // tested before the key or the provider is called, as both may use the owner.
  for (auto it = controlsProviders().begin(); it != controlsProviders().end();) {
    if (it->owner.isNull()) {
      it = controlsProviders().erase(it);
      // A name that disappears is a change too: without this step the poll would leave the dropped
      // controls in the file.
      ++controlsGeneration();
      continue;
    }
    if (it->key) {
      QByteArray key = it->key();
      // A new entry has an empty lastKey, which a key function may also return. The asked flag
      // makes sure the provider is still called the first time.
      if (it->asked && key == it->lastKey) {
        ++it;
        continue;
      }
      it->lastKey = std::move(key);
    }
    QJsonValue value = it->provide();
    // A first answer counts as a change even when it is a JSON null, which equals the initial
    // value of last.
    if (!it->asked || value != it->last) {
      it->last = std::move(value);
      ++controlsGeneration();
    }
    it->asked = true;
    ++it;
  }
}

// The answers as the last refresh left them.
QJsonObject answeredControls() {
  QJsonObject out;
  for (auto it = controlsProviders().cbegin(); it != controlsProviders().cend(); ++it) out.insert(it.key(), it->last);
  return out;
}

// For writes that do not come from the poll. The refresh moves the generation before writeWith
// records it, so the next poll does not write the same answers again.
QJsonObject controls() {
  refreshControls();
  return answeredControls();
}

constexpr double kControlsIntervalS = 0.25;

}  // namespace

// Nothing is written here; the first text comes with a notification or with the first poll, a
// quarter of a second later. State and level notifications get separate handlers because only the
// levels are throttled.
QVAttendeeStateFile::QVAttendeeStateFile(QString path) : path_(std::move(path)) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : kObserved) center.addObserver(this, &QVAttendeeStateFile::changed, QString::fromLatin1(name));
  for (const char* name : kLevels) center.addObserver(this, &QVAttendeeStateFile::levelMoved, QString::fromLatin1(name));
  controls_timer_ = platform::Timer::scheduledTimer(kControlsIntervalS, true, [this](platform::Timer&) { pollControls(); });
}

// Both timers' callbacks hold a bare this, so they must be stopped before the object goes. The
// level timer is null until a level report has had to wait, while the controls timer exists from
// the constructor on.
QVAttendeeStateFile::~QVAttendeeStateFile() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (level_timer_) level_timer_->invalidate();
  controls_timer_->invalidate();
}

void QVAttendeeStateFile::installFromEnvironment() {
  const QString path = qEnvironmentVariable(kVariable);
  // The old observer is destroyed before the new one is made, so two of them never observe and
  // write at the same time. A variable set to an empty text has the same effect as an unset one.
  installedFile().reset();
  if (!path.isEmpty()) installedFile() = std::make_unique<QVAttendeeStateFile>(path);
}

bool QVAttendeeStateFile::isInstalled() { return installedFile() != nullptr; }

// The rows are kept even when no file is installed, so an observer installed later shows them in
// its first write.
void QVAttendeeStateFile::setAttendeeRows(const QJsonObject& rows) {
  attendeeRows() = rows;
  if (installedFile()) installedFile()->write();
}

void QVAttendeeStateFile::setSection(const QString& name, const QJsonObject& section) {
  sections().insert(name, section);
  if (installedFile()) installedFile()->write();
}

// Unlike rows and sections, the annotation goes into the observer's own record, so without an
// installed file it is not kept.
void QVAttendeeStateFile::noteOwnAnnotation(uint64_t docID, uint64_t pageID, int64_t annoID, bool added) {
  QVAttendeeStateFile* file = installedFile().get();
  if (file == nullptr) return;
  // The IDs as the notifications carry them: decimal text, read signed.
  const auto text = [](int64_t value) { return QVMeetingCenter::stringForLongLong(value); };
  // The casts keep the bits: a document ID of 18446744073709551615 is passed on as -1.
  file->record_.noteOwnAnnotation(text(int64_t(docID)), text(int64_t(pageID)), text(annoID), added);
  file->write();
}

void QVAttendeeStateFile::setControls(const QString& name, QObject* owner, std::function<QJsonValue()> provider) {
  setControls(name, owner, nullptr, std::move(provider));
}

// Registering replaces the whole entry, including its cached key and answer, so the next refresh
// asks the new provider whatever the old key was. A null owner looks like a destroyed one, and the
// entry is dropped at that refresh without being asked.
void QVAttendeeStateFile::setControls(const QString& name, QObject* owner, std::function<QByteArray()> key,
                                      std::function<QJsonValue()> provider) {
  ControlsProvider entry;
  entry.owner = owner;
  entry.provide = std::move(provider);
  entry.key = std::move(key);
  controlsProviders().insert(name, std::move(entry));
  ++controlsGeneration();
}

// Each number takes a fixed eight bytes, so neighbouring values cannot run together: 1 then 23
// differs from 12 then 3. The bytes are in the machine's own order, which is enough for keys
// compared within one process.
void QVAttendeeStateFile::addToKey(QByteArray& key, qint64 number) {
  key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void QVAttendeeStateFile::addToKey(QByteArray& key, const QRect& rect) {
  for (int v : {rect.x(), rect.y(), rect.width(), rect.height()}) addToKey(key, v);
}

// A null widget counts as hidden. A hidden widget adds only its flag (8 bytes, against 40 when
// shown), so moving it while hidden does not make the provider be asked again.
void QVAttendeeStateFile::addShownToKey(QByteArray& key, const QWidget* widget) {
  const bool shown = widget != nullptr && widget->isVisible();
  addToKey(key, shown);
  if (shown) addToKey(key, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

QJsonObject QVAttendeeStateFile::screenRect(const QWidget* widget) { return screenRect(widget, widget->rect()); }

// The part is in the widget's own coordinates and only its corner is mapped. With the widget's
// corner at (100, 50) on the screen, a part at (10, 5) of 20 by 8 gives x 110, y 55, w 20, h 8.
// The widget must not be null.
QJsonObject QVAttendeeStateFile::screenRect(const QWidget* widget, const QRect& part) {
  const QPoint origin = widget->mapToGlobal(part.topLeft());
  return QJsonObject{{QStringLiteral("x"), origin.x()},
                     {QStringLiteral("y"), origin.y()},
                     {QStringLiteral("w"), part.width()},
                     {QStringLiteral("h"), part.height()}};
}

void QVAttendeeStateFile::pollControls() {
  // The providers are read once a poll: the write takes the same answer.
  refreshControls();
  // writeWith records the generation before it knows whether the write succeeds, so the poll does
  // not repeat a failed write until an answer changes again.
  if (controlsGeneration() != written_controls_) writeWith(0, answeredControls());
}

void QVAttendeeStateFile::changed(const platform::Notification& n) {
  // The departure is posted while the departing session is still in the table.
  int64_t leaving = 0;
  if (n.name == QLatin1String(QVNotif::broadcastManager_didLoseOtherUser_))
    leaving = n.object.toMap().value(QStringLiteral("loseUserID")).toLongLong();
  // The record takes the notification first, so that the text written next already contains it.
  record_.note(n);
  write(leaving);
}

// User ID and level alternate in one flat list, so a member who joins or leaves makes it differ
// just as a moved level does.
std::vector<int64_t> QVAttendeeStateFile::levelsNow() {
  std::vector<int64_t> levels;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  levels.reserve(size_t(center->activeUserSessions().size()) * 2);
  for (const QVUserSessionPtr& session : std::as_const(center->activeUserSessions())) {
    if (!session) continue;
    levels.push_back(session->userID());
    levels.push_back(session->speakerWaveValue());
  }
  return levels;
}

// last_text_ is empty until a write succeeds and after one fails, so in those states even an
// unchanged level leads to another attempt.
void QVAttendeeStateFile::levelMoved(const platform::Notification&) {
  // A level that did not move (a silent member reports 0 several times a second) changes
  // nothing the file shows: the file is not made again for it (unless it was removed).
  if (!last_text_.isEmpty() && levelsNow() == written_levels_ && QFile::exists(path_)) return;
  const qint64 since = platform::Clock::steadyNs() - last_write_ns_;
  if (since >= kLevelIntervalNs) {
    write();
    return;
  }
  // The waiting timer reads the levels when it fires, so reports that come in meanwhile are
  // covered by it.
  if (level_timer_ && level_timer_->isValid()) return;
  // Waits for the rest of the interval: a report 100 ms after the last write is written 150 ms
  // later.
  level_timer_ = platform::Timer::scheduledTimer(static_cast<double>(kLevelIntervalNs - since) / 1e9, false,
                                                 [this](platform::Timer&) { write(); });
}

QByteArray QVAttendeeStateFile::attendeeData(int64_t leavingUserID, const QVAttendeeMeetingRecord& record) {
  return attendeeData(leavingUserID, record, controls());
}

// Takes the controls as given and asks no provider. QJsonObject keeps its keys sorted, so an equal
// state gives equal bytes, which the comparison in writeWith relies on.
QByteArray QVAttendeeStateFile::attendeeData(int64_t leavingUserID, const QVAttendeeMeetingRecord& record,
                                             const QJsonObject& controlsNow) {
  QJsonObject data{{QStringLiteral("myUserID"), qint64(QVMeetingCenter::sharedInstance()->myUserID())},
                   {QStringLiteral("participants"), attendee_state::participants(leavingUserID)},
                   {QStringLiteral("audio"), attendee_state::audio()},
                   {QStringLiteral("tiles"), attendee_state::tiles()},
                   {QStringLiteral("share"), attendee_state::share()},
                   {QStringLiteral("media"), attendee_state::media()},
                   {QStringLiteral("modules"), attendee_state::modules()},
                   {QStringLiteral("documents"), record.documents()},
                   {QStringLiteral("connection"), record.connection()},
                   {QStringLiteral("events"), record.events()},
                   {QStringLiteral("controls"), controlsNow}};
  if (!attendeeRows().isEmpty()) data.insert(QStringLiteral("attendeeRows"), attendeeRows());
  // Inserted last, so a section named like a built-in key, "audio" for example, replaces the
  // built-in one.
  for (auto it = sections().constBegin(); it != sections().constEnd(); ++it) data.insert(it.key(), it.value());
  return QJsonDocument(data).toJson(QJsonDocument::Compact) + '\n';
}

bool QVAttendeeStateFile::write(int64_t leavingUserID) { return writeWith(leavingUserID, controls()); }

// controlsNow must come from the latest refresh, because the current generation is recorded as the
// one this write shows.
bool QVAttendeeStateFile::writeWith(int64_t leavingUserID, QJsonObject controlsNow) {
  // Written beside the target and renamed over it, so that a reader sees the old file or the new
  // one. Not synced to disk as QSaveFile's commit is: the file serves the tests' readers, not a
  // restart after a crash, and a sync on a busy disk held the main thread for milliseconds to
  // tens of them at every change, several times for one arrival.
  const QString temporary = path_ + QStringLiteral(".writing");
  QFile out(temporary);
  last_write_ns_ = platform::Clock::steadyNs();
  written_controls_ = controlsGeneration();
  written_levels_ = levelsNow();
  const QByteArray text = attendeeData(leavingUserID, record_, controlsNow);
  if (text == last_text_ && QFile::exists(path_)) return true;
  // Cleared before the attempt, so that after a failure the same text is not taken for what the
  // file holds.
  last_text_.clear();
  // The write is buffered, so an error such as a full disk may appear only at the flush.
  bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size() && out.flush();
  // Read before close, which resets the device's error text.
  QString error = out.errorString();
  out.close();
  // The temporary file is in the target's own folder, so the rename stays within one file system.
  // It runs after close and only when the whole text went out.
  if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path_).constData()) != 0) {
    written = false;
    error = QString::fromLocal8Bit(std::strerror(errno));
  }
  if (written) last_text_ = text;
  if (!written) QFile::remove(temporary);
  if (!written && !warned_) {
    warned_ = true;
    platform::log(QStringLiteral("attendee state file not written: %1").arg(error));
  }
  return written;
}
