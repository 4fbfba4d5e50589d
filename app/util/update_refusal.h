// UpdateRefusal: the update this run of the program came back from without it. When the updater
// refuses an update (or ends before installing it) it starts the installed program again with
// the update's address in PELTRIX_UPDATE_REFUSED_URL and the reason in PELTRIX_UPDATE_REFUSED.
// After an install it starts the new program with the update's address and the range of
// versions that asked for it (PELTRIX_UPDATE_INSTALLED_URL, PELTRIX_UPDATE_INSTALLED_RANGE): a
// program whose version is still outside that range counts the update as refused, with a reason
// that names both. The shell takes all of them at start (and drops them from the environment,
// so nothing started later inherits them) and shows the reason, and the launch's version check
// asks for the address ("update.refused"), so that the same update is not asked for again, in a
// loop, in this run.
//
// Taken once on the main thread before the engine starts; read from any thread.
#pragma once

#include <QtCore/QString>

struct UpdateRefusal {
  static constexpr char kUrlVariable[] = "PELTRIX_UPDATE_REFUSED_URL";
  static constexpr char kReasonVariable[] = "PELTRIX_UPDATE_REFUSED";
  static constexpr char kInstalledUrlVariable[] = "PELTRIX_UPDATE_INSTALLED_URL";
  static constexpr char kInstalledRangeVariable[] = "PELTRIX_UPDATE_INSTALLED_RANGE";
  // With the running program's version (ProductVersion::current()), or the one given.
  static void takeFromEnvironment();
  static void takeFromEnvironment(const QString& running_version);
  static QString url();
  static QString reason();
};
