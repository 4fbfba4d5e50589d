// QVAppStartAtLogin: the application as one of the user's login items, which on this desktop is
// the autostart entry ~/.config/autostart/peltrix.desktop (XDG_CONFIG_HOME). An entry matches an
// application when its Exec program is that application's path and that file still exists.
// Class operations only; main thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

class QVAppStartAtLogin {
 public:
  static QUrl getAppMainBundlePathURL();
  static bool isAppStartAtLogin(const QUrl& bundle);
  // -1 for an empty URL (nothing touched), else 0.
  static int setAppStartAtLogin(const QUrl& bundle, bool enabled);
  static bool willStartAtLogin(const QUrl& bundle);
  static void setStartAtLogin(const QUrl& bundle, bool enabled);
  // The autostart entry's path.
  static QString loginItemPath();
  // The program of an entry's Exec line (its first word, desktop-entry quoting undone).
  static QString execProgram(const QString& exec_line);
};
