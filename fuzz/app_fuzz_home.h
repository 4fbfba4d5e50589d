// The application's decoders read settings through the user defaults: a fuzz run gets a home of
// its own, so it never reads or writes the user's settings. Call before the first store access.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace app_fuzz {

inline void useOwnHome() {
  static QTemporaryDir* home = [] {
    auto* dir = new QTemporaryDir(QDir::tempPath() + "/peltrix-fuzz-home-XXXXXX");
    QDir().mkpath(dir->path() + "/.config");
    qputenv("HOME", dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir->path() + "/.config").toUtf8());
    return dir;
  }();
  (void)home;
}

}  // namespace app_fuzz
