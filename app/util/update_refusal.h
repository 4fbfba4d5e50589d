// UpdateRefusal: the update this run of the program came back from without it. When the updater
// refuses an update (or ends before installing it) it starts the installed program again with
// the update's address in PELTRIX_UPDATE_REFUSED_URL and the reason in PELTRIX_UPDATE_REFUSED;
// the shell takes both at start (and drops them from the environment, so nothing started later
// inherits them) and shows the reason, and the launch's version check asks for the address
// ("update.refused"), so that the same update is not asked for again, in a loop, in this run.
//
// Taken once on the main thread before the engine starts; read from any thread.
#pragma once

#include <QtCore/QString>

struct UpdateRefusal {
  static constexpr char kUrlVariable[] = "PELTRIX_UPDATE_REFUSED_URL";
  static constexpr char kReasonVariable[] = "PELTRIX_UPDATE_REFUSED";
  static void takeFromEnvironment();
  static QString url();
  static QString reason();
};
