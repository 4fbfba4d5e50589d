// QVShellCollaborators: what the shell's services ask of the folders built on top of them (the
// meeting state, the coordinator with its registry and alerts, the meeting entry's launch links
// and the credential store). The program's start (app/startup/qv_application_main.cpp) installs
// the answers of those folders; without it, as in the shell's own tests, the built-in instance
// answers as a program without them: not in a meeting, no launch link cached, no window and no
// alert shown (every answer below says which failure it gives), and the terminate request quits
// the event loop. The meeting state's defaults operations are the one exception: the built-in
// ones work over the standard user defaults, as the state's do.
//
// Main thread. The shared instance is replaced (the program's start, tests) by setShared; the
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

  // ---- What the start-up sequence and the quit decision ask (the built-in answers: none) ----
  // Coordinator: the URL event handler, installed before launching completes and removed at
  // termination.
  virtual void installAppleEventManagerURLSchemes() {}
  virtual void uninstallAppleEventManagerURLSchemes() {}
  // Engine bridge: made (no engine started); false when there is none.
  virtual bool createMeetingManager() { return false; }
  // Coordinator: the crash-report question at start; the feedback observers at termination.
  virtual void checkIfNeedUploadFeedbackDiagnosForCrashFile() {}
  virtual void unregisterFeedbackNotification() {}
  // Meeting state: the video defaults.
  virtual void checkDefaultsVideoAttributesSetting() {}
  // The hand-up notice controller; false (nil) until it exists.
  virtual bool createHandUpViewController() { return false; }
  // Reachability monitor pointed at the default meeting host; false when there is none.
  virtual bool resetReachability() { return false; }
  // Registry: the detached chat window's controller and the meeting window controller (each
  // nil until registered); false when neither exists.
  virtual bool createMeetingWindows() { return false; }
  // Coordinator: the first launch link; the start-up check of launch links.
  virtual void setFirstURLSchemes(const QString&) {}
  virtual void checkAppleEventManagerURLSchemes() {}
  // Meeting state: leaving was called; the meeting server is reachable (not there: unreachable,
  // so a quit is never held up).
  virtual bool isCallLeaved() { return false; }
  virtual bool isMeetingReach() { return false; }
  // The meeting window's close button pressed (its action sent); false when there is no window.
  virtual bool clickMeetingWindowCloseButton() { return false; }
  // The running copy's answers to a later start: whether one of its windows is shown, and
  // bringing the shown ones back from minimised, raising and activating them (false when none
  // is shown). Built in: Qt's windows.
  virtual bool hasVisibleWindow();
  virtual bool raiseVisibleWindow();
  // Registry: shows the window of a registry key ("MyAboutWindowControllerKey", ...); false when
  // it could not be shown.
  virtual bool showWindowWithKey(const QString&) { return false; }
};
