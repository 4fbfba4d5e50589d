// QVShellCollaborators: what the shell's services ask of the subsystems built on top of them
// (the meeting state, the coordinator with its registry and alerts, the meeting entry's launch
// links and the credential store). Until those land, the shared instance answers as a program
// without them: not in a meeting, no launch link cached, no window and no alert shown (every
// answer below says which failure it gives), and the terminate request quits the event loop.
// The meeting state's defaults operations are the one exception: they work over the standard
// user defaults already, as the state will do them.
//
// Main thread. The shared instance is replaced (tests, later subsystems) by setShared; the
// caller keeps the replacement alive while it is installed.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

class QVShellCollaborators {
 public:
  virtual ~QVShellCollaborators() = default;

  static QVShellCollaborators& shared();
  // nullptr restores the built-in answers.
  static void setShared(QVShellCollaborators* collaborators);

  // Meeting state: the local user's ID (0 outside a meeting).
  virtual qint64 myUserID() { return 0; }
  // Meeting state's defaults: store only when missing / always, both flushed to disk; the stored
  // object for a non-empty key.
  virtual void checkDefaults(const QString& key, const QVariant& value);
  virtual void resetDefaults(const QString& key, const QVariant& value);
  virtual QVariant userDefaults(const QString& key);

  // Meeting entry: the last launch link that started a meeting (nullopt: none cached) and its
  // decoded fields ("evtID", "siteID", "userID", ...; nullopt: not decodable).
  virtual std::optional<QString> readLastLauncherCode() { return std::nullopt; }
  virtual std::optional<QVariantMap> testLauncherCode(const QString&) { return std::nullopt; }

  // Coordinator: a launch link handed over by a second start; false when nothing took it.
  virtual bool handleURLEvent(const QString& link);
  // Registry: show the login window; false when it could not be shown.
  virtual bool showLoginWindowViewController() { return false; }
  // Registry: show the meeting window; false when it could not be shown.
  virtual bool showMeetingWindowViewController() { return false; }
  // Alerts: runs a modal alert and answers its code (-1000 first button, -1001 second, -1002
  // third, 0 Escape); nullopt when no alert could be shown.
  virtual std::optional<qint64> runModalAlert(const QString& message, const QString& informative,
                                              const QStringList& buttons);
  // The application: asks it to terminate (the quit decision runs).
  virtual void requestTerminate();
  // The application's error presentation; true when the user resolved the error.
  virtual bool presentError(const QString& description, const QString& reason);
};
