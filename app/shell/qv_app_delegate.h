// QVAppDelegate: the application delegate: the start-up sequence in its fixed order, the quit
// decision, the single-instance check with its process operations, the user notifications and
// the saved-data store. What the sequence starts above the shell is reached through
// QVShellCollaborators, whose built-in answers say "not there", and the sequence goes on.
//
// Running copies: the copy that holds the instance lock is the one other copy there can be; the
// process records come from /proc. Bringing a copy to the front and asking for its visible
// window go over the instance channel. Before the kill signal the process must still be our
// executable (/proc/<pid>/exe) and belong to our uid, so a stale lock naming a reused PID never
// kills an unrelated process.
//
// User notifications: at most one of ours stands; delivering another (or nil) withdraws it
// first. A click on it shows the meeting window in a meeting and the login window outside one.
//
// The saved-data store has no entities (nothing stores any): a store folder with an empty XML
// store file made on first request, and a QUndoStack as the undo manager.
//
// Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/appkit/user_notification_center.h"

class QUndoStack;
class QVInstanceChannel;

class QVAppDelegate : public QObject, public platform::UserNotificationCenterDelegate {
  Q_OBJECT
 public:
  enum class TerminateReply { kTerminateNow, kTerminateCancel };

  static QVAppDelegate* shared();

  // Single instance.
  QString bundleIdentifier() const;
  QString bundleVersion() const;
  // "CFBundleExecutable", "CFBundleName", "BundlePath", "pid", "uid" of a process; nullopt for
  // PID 0 or a process that is gone.
  std::optional<QVariantMap> GetProcessInformationFromPID(qint32 pid) const;
  bool hasVisibleWindowFromPID(qint32 pid);
  qint16 SetFrontProcessFrontWindowFromPID(qint32 pid);
  // Signal 9, then 5 ms; only for a process that is our executable and our uid's.
  void killProcessByProcessNumber(qint32 pid);
  // Our own copies (same executable, same uid), keyed by PID text.
  std::optional<QVariantMap> launchProcessInformations() const;
  std::optional<QVariantMap> launchProcessInformations(const QString& bundle_identifier) const;
  // YES: go on starting; NO: this copy must stop. A launch link of this start (the last argument
  // when it begins "kavrin://", else "launchCode") goes to the running copy that is raised; one
  // it does not take (too long for the channel, refused, unanswered) is logged and told the user.
  bool killRunningZombiesProcessIfExistsAtBefore(const QVariant& ignored = {});
  void handOverLink(const QString& link);
  QVInstanceChannel& instanceChannel();
  // The link of this start, as above (empty when none).
  static QString launchLinkOfThisStart();

  // User notifications (nullptr withdraws the standing one).
  void deliverNotification(const platform::UserNotificationRef& note);
  const platform::UserNotificationRef& lastNotification() const { return last_notification_; }
  // Makes this delegate the default centre's (start-up).
  void installUserNotificationDelegate();
  bool userNotificationCenterShouldPresentNotification() const { return true; }
  void didDeliverNotification(const platform::UserNotificationRef& note) override;
  void didActivateNotification(const platform::UserNotificationRef& note) override;

  // Start-up: the URL event handler, before launching completes.
  void applicationWillFinishLaunching();
  // The start-up sequence, steps 1 to 19 in order; false when the single-instance check says
  // this copy must stop (the caller ends the process with status 0; nothing else has run).
  bool applicationDidFinishLaunching();
  // Each step of the sequence is announced before it runs (number, name); tests record the
  // order and may answer false to leave a step's work out. nullptr removes the observer.
  using LaunchStepObserver = std::function<bool(int step, const QString& name)>;
  static void setLaunchStepObserver(LaunchStepObserver observer);

  // The quit decision: leaving called, or the server unreachable: now; in a meeting: the meeting
  // window's close button is pressed and the quit cancelled; else the store's answer.
  TerminateReply applicationShouldTerminate();
  // Quits through the quit decision: true when the application is to end now (the caller then
  // runs applicationWillTerminate and leaves the event loop).
  bool applicationShouldTerminateAfterLastWindowClosed();
  void applicationWillTerminate();
  // Reopen: the meeting window in a meeting, else the login window; the flag is ignored.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // The environment variable's value as UTF-8; a null string for an empty name, a missing or
  // an empty variable.
  static QString stringWithEnvironmentKey(const QString& name);

  // Menu actions.
  void showHelp();
  void aboutDockAction() { orderFrontStandardAboutPanel(); }
  void orderFrontStandardAboutPanel();
  void meetingOpenMessageSetting();
  void meetingOpenAddressSetting();
  // The user default naming the user guide (a PDF document's web address).
  static constexpr char kHelpAddressKey[] = "help.documentUrl";

  // Saved-data store.
  QString applicationDocumentsDirectory() const;
  QString storeFilePath() const;
  // Creates the store on first request; false (and presented) when it cannot.
  bool persistentStoreCoordinator();
  QUndoStack* managedObjectContext();
  QUndoStack* managedWindowWillReturnUndoManager();
  void saveAction();
  TerminateReply managedApplicationShouldTerminate();
  bool hasContext() const { return undo_ != nullptr; }

 private:
  QVAppDelegate();
  ~QVAppDelegate() override;
  platform::UserNotificationRef last_notification_;
  bool store_ready_ = false;
  std::unique_ptr<QUndoStack> undo_;
  std::unique_ptr<QVInstanceChannel> channel_;
};
