// QVAttendeeStateFile: a test switch, the transcript of one copy of the program. When
// PELTRIX_TEST_STATE_FILE names a file, the meeting's state is written there after each
// notification that may change it (join, reconnect, self-leave, arrivals, updates, departures,
// roles, hands, the audio, video, share, media-file, document and chat modules), and at most
// every 250 ms while only the audio levels move, as
//   {"myUserID": N, "participants": […], "audio": {…}, "tiles": {…}, "share": {…},
//    "documents": {…}, "media": {…}, "modules": {…}, "connection": {…}, "events": {…},
//    "controls": {…}, "attendeeRows": {…}, …}
// (the sections as attendee_state_sections.h describes them). "attendeeRows" is what the
// attendee list showed at its last reload (its own JSON object, absent until the list reports
// one); other subsystems add sections of their own the same way (setSection: the chat panel's
// "chat", the video panel's "videoTiles", the banners' "banners"). "controls" holds, under each
// provider's name, where the things a test clicks are on the screen now, or what it sees
// (setControls: the tool bar's items, the attendee rows, the multimedia area's page, the
// recording strip); geometry changes without a notification, so the providers are read every
// 250 ms and the file is written when one answers otherwise (a provider with a key is asked only when its key
// changed). Each write goes to a temporary file that is
// renamed over the old one, so a reader never sees half a file; nothing is synced to disk. A write
// whose text is the file's already leaves the file alone; a level report that moved no level
// makes no text at all. Unset,
// nothing is observed.
//
// Main thread only (the notifications are posted there). The installed observer lives until the
// next install or the end of the process.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/meeting/coordinator/attendee_state_sections.h"

class QRect;
class QWidget;
namespace platform {
struct Notification;
class Timer;
}

class QVAttendeeStateFile : public QObject {
 public:
  // Observes the notifications and writes to `path` after each one.
  explicit QVAttendeeStateFile(QString path);
  ~QVAttendeeStateFile() override;

  // The program's registration: an observer when the variable names a file, else none (and the
  // previous one, if any, is dropped).
  static void installFromEnvironment();

  // The current attendee data, leaving out `leavingUserID` (0: nobody), written at once; false
  // when the file could not be written.
  bool write(int64_t leavingUserID = 0);
  // The JSON text `write` stores, with `record`'s sections.
  static QByteArray attendeeData(int64_t leavingUserID, const QVAttendeeMeetingRecord& record);

  // Whether a file is being written (the attendee list reports its rows only then).
  static bool isInstalled();
  // The attendee list's rows as shown after a reload; written at once when a file is installed.
  static void setAttendeeRows(const QJsonObject& rows);
  // Another subsystem's section under `name` (absent until set); written at once when a file is
  // installed.
  static void setSection(const QString& name, const QJsonObject& section);
  // The local user's own annotation went to the meeting (added) or was taken back (annotation
  // ID 0: the page's all): the "documents" section counts it on its page (the others' arrive as
  // notifications).
  static void noteOwnAnnotation(uint64_t docID, uint64_t pageID, int64_t annoID, bool added);
  // The controls under `name`, as `provider` answers while `owner` lives (a later call for the
  // same name replaces it). Registered whether or not a file is installed; cheap to keep.
  static void setControls(const QString& name, QObject* owner, std::function<QJsonValue()> provider);
  // The same for a provider whose answer follows from a key that is cheaper to make: `provider`
  // is asked only when `key` answers otherwise than the time before, so that a poll where
  // nothing moved costs the key alone.
  static void setControls(const QString& name, QObject* owner, std::function<QByteArray()> key,
                          std::function<QJsonValue()> provider);
  // For the keys: a number; a rectangle; whether a widget shows and, if so, its screen rectangle.
  static void addToKey(QByteArray& key, qint64 number);
  static void addToKey(QByteArray& key, const QRect& rect);
  static void addShownToKey(QByteArray& key, const QWidget* widget);
  // The screen rectangle of a widget as {"x", "y", "w", "h"}, for the providers.
  static QJsonObject screenRect(const QWidget* widget);
  static QJsonObject screenRect(const QWidget* widget, const QRect& part);

 private:
  void changed(const platform::Notification& n);
  void levelMoved(const platform::Notification& n);
  void pollControls();
  // Every session's user ID and level, in the table's order.
  static std::vector<int64_t> levelsNow();
  // write() with the controls as the providers answered them just now.
  bool writeWith(int64_t leavingUserID, QJsonObject controlsNow);
  static QByteArray attendeeData(int64_t leavingUserID, const QVAttendeeMeetingRecord& record,
                                 const QJsonObject& controlsNow);

  QString path_;
  bool warned_ = false;  // a failing write is logged once
  QVAttendeeMeetingRecord record_;
  qint64 last_write_ns_ = 0;
  std::shared_ptr<platform::Timer> level_timer_;  // the write a moving level waits for
  std::shared_ptr<platform::Timer> controls_timer_;
  quint64 written_controls_ = 0;  // the providers' answers' generation in the last write
  QByteArray last_text_;  // what the file holds, after a write that succeeded
  std::vector<int64_t> written_levels_;  // levelsNow() as the last write read them
};
