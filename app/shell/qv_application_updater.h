// QVApplicationUpdater: the hand-over to the updater program when the engine reports a newer
// version. It copies the updater (the user default "updater.programPath", by default the
// bundle's libexec/peltrix/PeltrixUpdater when the program runs as <bundle>/bin/Peltrix under
// an Info.plist naming it, else the installed one) into ~/.cache/Peltrix/Update, private to its
// user (0700), writes "PeltrixUpdater.plist" there (each value Base64 of its UTF-8 text; keys of
// an older list survive; the launch code is the link of the meeting being joined, see
// setLaunchLink; "versionRange" the versions the site takes, see setVersionRange), starts the
// copy detached, from the home folder, with the list's entries as its environment, and asks the
// application to quit.
//
// The updater, and through it the updated program, gets the rest of the environment the user
// started Peltrix with (display, session, locale, XDG folders, Qt's settings, scale...) but for
// withheldVariables(): the hand-over's own names, which only the list may set; the outcome of an
// earlier update, told to that run alone (UpdateRefusal); the dynamic loader's LD_PRELOAD,
// LD_AUDIT and LD_LIBRARY_PATH, which would load into the newly installed program code meant for
// the old one (LD_LIBRARY_PATH is searched before the bundle's own lib/, so a path the old
// program was started with would put its libCorvane in the new one); and PWD and OLDPWD, the
// shell's record of a working folder that may lie inside the bundle being replaced. The product
// path is the bundle folder, or the program's own path outside a bundle (which the updater
// refuses).
//
// Main thread.
#pragma once

#include <QtCore/QProcessEnvironment>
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
  // The range of versions ("LOW,HIGH") whose asking led to the update: the updater refuses an
  // archive of another version, and the program it installs checks itself against it.
  void setVersionRange(const QString& range) { version_range_ = range; }
  QString versionRange() const { return version_range_; }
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
  static QStringList withheldVariables();
  // What the updater is started with: `ours` but for the withheld names, then the hand-over's
  // entries, each "NAME=value".
  static QStringList updaterEnvironment(const QProcessEnvironment& ours, const QVariantMap& hand_over);

  // Tests replace the process start (program, arguments, environment "NAME=value") -> started.
  using Starter = std::function<bool(const QString&, const QStringList&, const QStringList&)>;
  void setStarter(Starter starter) { starter_ = std::move(starter); }

 private:
  QVApplicationUpdater() = default;
  Starter starter_;
  QString launch_link_;
  QString version_range_;
};
