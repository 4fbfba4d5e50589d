// The application's main bundle, as far as resources go: the folder that holds the images and
// other files the application reads by name. Files are read through it, so that tests can count
// how often a resource is read. Thread: any; the counter is atomic.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

class ResourceBundle {
 public:
  static ResourceBundle& mainBundle();

  // PELTRIX_RESOURCES when set; else <program dir>/../share/peltrix when it exists; else the
  // build tree's generated resources. Read on every call, so a test may set the variable.
  QString resourcePath() const;
  // The path of name.type in the resource folder (type may be empty), or an empty string when no
  // such file exists. Names match exactly: letter case counts, and the name is taken in NFC.
  QString pathForResource(const QString& name, const QString& type) const;

  // Reads a whole file; false when it cannot be opened. Every open counts.
  static bool readFile(const QString& path, QByteArray* contents);
  static int fileOpenCount();
};

}  // namespace platform
