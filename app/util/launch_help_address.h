// LaunchHelpAddress: the user guide's address that the meeting's launch parameters name, for the
// help menu when the user's own setting names none. Kept for this run only: a later launch that
// names none starts without one, so no site's guide outlives its launch.
//
// Written by the engine bridge (cleared as a launch starts, set from the launch's settings); read
// from any thread.
#pragma once

#include <QtCore/QString>

struct LaunchHelpAddress {
  static void set(const QString& address);
  static void clear() { set(QString()); }
  static QString get();
};
