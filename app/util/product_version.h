// ProductVersion: the version the product reports, everywhere: the about panel, the logs'
// names, the User-Agent texts, the launch's version check. Its one source is the build setting
// (the CMake project version, built in). A program run from a bundle (<bundle>/bin/<program>
// under an Info.plist naming bin/<program>) reports the bundle's CFBundleShortVersionString,
// which scripts/make_bundle.sh writes from that same setting (or stamps with --version, so one
// build makes the bundles of several numbers); a bundle whose Info.plist holds no well-formed
// number reports the built one.
//
// current() reads the bundle once, on its first call; any thread.
#pragma once

#include <QtCore/QString>

#include <optional>

struct ProductVersion {
  // The build setting.
  static QString built();
  // The running program's version (read once).
  static QString current();
  // The version `program` reports: its bundle's, else built().
  static QString ofProgram(const QString& program);
  // The bundle folder holding `program` as bin/<its name> under an Info.plist naming it.
  static std::optional<QString> bundleOfProgram(const QString& program);
  // Up to four dot-separated numbers ("4.4.0.0"), as the version check reads them.
  static bool wellFormed(const QString& version);
};
