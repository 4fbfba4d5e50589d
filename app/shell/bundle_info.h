// The application's bundle values, which the shell reads where the design read its Info.plist:
// names, versions, identifier and the platform the build was made for. Constants; any thread.
#pragma once

#include <QtCore/QString>

struct QVBundleInfo {
  static QString bundleName() { return QStringLiteral("Peltrix"); }                 // CFBundleName
  static QString displayName() { return QStringLiteral("Peltrix"); }                // CFBundleDisplayName
  static QString executableName() { return QStringLiteral("Peltrix"); }             // CFBundleExecutable
  static QString bundleIdentifier() { return QStringLiteral("com.kavrin.Peltrix"); }  // CFBundleIdentifier
  static QString shortVersion() { return QStringLiteral("4.3.0.0"); }               // CFBundleShortVersionString
  static QString bundleVersion() { return QStringLiteral("4.3.0.0"); }              // CFBundleVersion
  // DTPlatformVersion: the platform the program was built against, here the Qt release.
  static QString platformVersion() { return QStringLiteral(QT_VERSION_STR); }
};
