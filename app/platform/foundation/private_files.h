// What the program writes is its user's alone: logs, diagnosis archives and the settings file
// hold meeting names, user names and addresses. keepNewFilesPrivate sets the process's file mode
// mask so that every file is made 0600 and every folder 0700; the others tighten what an earlier
// version left readable (a file 0600, a folder 0700), and answer false only when a path that
// exists could not be changed.
//
// Any thread; keepNewFilesPrivate once at the start, before anything is written.
#pragma once

#include <QtCore/QString>

namespace platform {

void keepNewFilesPrivate();
// The file or folder itself.
bool makePrivate(const QString& path);
// Made when missing (with its missing parents), then private.
bool makePrivateFolder(const QString& path);
// The folder and everything under it (links are not followed).
bool makeTreePrivate(const QString& folder);

}  // namespace platform
