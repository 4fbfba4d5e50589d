// The application's bundle values, which the shell reads where the design read its Info.plist:
// names, the version (ProductVersion), identifier and the platform the build was made for. Constants; any thread.
#pragma once

#include <QtCore/QString>

#include "app/util/product_version.h"

struct QVBundleInfo {
  static QString bundleName() { return QStringLiteral("Peltrix"); }                 // CFBundleName
  static QString displayName() { return QStringLiteral("Peltrix"); }                // CFBundleDisplayName
  static QString executableName() { return QStringLiteral("Peltrix"); }             // CFBundleExecutable
  static QString bundleIdentifier() { return QStringLiteral("com.kavrin.Peltrix"); }  // CFBundleIdentifier
  // CFBundleShortVersionString and CFBundleVersion: the one product version.
  static QString shortVersion() { return ProductVersion::current(); }
  static QString bundleVersion() { return ProductVersion::current(); }
  // DTPlatformVersion: the platform the program was built against, here the Qt release.
  static QString platformVersion() { return QStringLiteral(QT_VERSION_STR); }
};
