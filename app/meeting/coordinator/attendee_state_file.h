// QVAttendeeStateFile: a test switch. When PELTRIX_TEST_STATE_FILE names a file, the meeting's
// attendee data is written there after each join, self-leave, arrival, update and departure, as
//   {"myUserID": N, "participants": [{"userID": N, "userName": "…", "role": N, "status": N,
//    "order": N, "userType": N}, …], "attendeeRows": {…}}
// with the participants in ascending user-ID order. "attendeeRows" is what the attendee list
// showed at its last reload (its own JSON object, absent until the list reports one); other
// subsystems add sections of their own the same way (setSection). Each write goes to a temporary file that is
// renamed over the old one, so a reader never sees half a file; nothing is synced to disk. Unset, nothing is observed.
//
// Main thread only (the notifications are posted there). The installed observer lives until the
// next install or the end of the process.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

namespace platform {
struct Notification;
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
  // The JSON text `write` stores.
  static QByteArray attendeeData(int64_t leavingUserID = 0);

  // Whether a file is being written (the attendee list reports its rows only then).
  static bool isInstalled();
  // The attendee list's rows as shown after a reload; written at once when a file is installed.
  static void setAttendeeRows(const QJsonObject& rows);
  // Another subsystem's section under `name` (absent until set); written at once when a file is
  // installed.
  static void setSection(const QString& name, const QJsonObject& section);

 private:
  void changed(const platform::Notification& n);

  QString path_;
  bool warned_ = false;  // a failing write is logged once
};
