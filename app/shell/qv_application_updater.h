// QVApplicationUpdater: the hand-over to the updater program when the engine reports a newer
// version. It copies the updater (the user default "updater.programPath", by default the
// bundle's libexec/peltrix/PeltrixUpdater when the program runs as <bundle>/bin/Peltrix under
// an Info.plist naming it, else the installed one) into ~/.cache/Peltrix/Update with its execute bit,
// writes "PeltrixUpdater.plist" there (each value Base64 of its UTF-8 text; keys of an older list
// survive; the launch code is the link of the meeting being joined, see setLaunchLink), starts the copy detached with the list's entries as its environment, and asks the
// application to quit.
//
// The environment also carries the session variables a graphical program needs (DISPLAY,
// XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, HOME, PATH, LANG) and
// the test switches PELTRIX_EXTRA_CA_FILE, PELTRIX_UPDATE_EXTRA_KEY_FILE and
// PELTRIX_TEST_STATE_FILE, those that are set;
// nothing else of ours is inherited. The product path is the bundle folder, or the program's
// own path outside a bundle (which the updater refuses).
//
// Main thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class QVApplicationUpdater {
 public:
  static constexpr char kProgramPathKey[] = "updater.programPath";
  static QVApplicationUpdater* sharedInstance();

  void OnUpgradeNotify(const QString& download_url);
  // The launch link of the meeting being joined, which the hand-over passes on so that the
  // restarted program goes on with it; a user code given apart (the login window's meeting code)
  // joins the link as its "-" part when the link has none.
  void setLaunchLink(const QString& link, const QString& user_code = {});
  QString launchLink() const { return launch_link_; }
  // The dictionary written (Base64 values), or nullopt when an old list could not be read.
  std::optional<QVariantMap> writePlistFileInLibrary(const QString& download_url, const QString& launch_code,
                                                     const QString& product_path);
  QString getUpdaterFolder();
  // -1 no path, -2 no file there, 0 started, 1 refused by the system.
  int launchUpdaterAppTaskWithPath(const QString& path, const QStringList& arguments, const QVariantMap& environment);

  QString bundlePath() const;
  // The bundle folder holding `program` as its bin/Peltrix, else the program's path.
  static QString bundlePathOfProgram(const QString& program);
  QString bundleName() const;
  QString sourceUpdaterAppBundlePath() const;
  QString targetUpdaterAppBundlePath();
  QString updaterExecutablePath();
  static QStringList sessionVariables();

  // Tests replace the process start (program, arguments, environment "NAME=value") -> started.
  using Starter = std::function<bool(const QString&, const QStringList&, const QStringList&)>;
  void setStarter(Starter starter) { starter_ = std::move(starter); }

 private:
  QVApplicationUpdater() = default;
  Starter starter_;
  QString launch_link_;
};
