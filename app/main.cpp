// Peltrix: the load-time guards first, then the graphics diagnostic variable, then the
// application delegate's start-up order and the main loop over the engine library.
#include <QtCore/QtGlobal>

#include "app/bridge/engine_entry.h"
#include "app/platform/foundation/private_files.h"
#include "app/startup/qv_application_main.h"
#include "app/util/version_guards.h"

int main(int argc, char** argv) {
  // Before anything is written: the program's files and folders are its user's alone.
  platform::keepNewFilesPrivate();
  installVersionGuards();
  // Kept for the engine's drawing diagnostics; nothing on this platform reads it.
  qputenv("CG_CONTEXT_SHOW_BACKTRACE", "YES");
  return QVApplicationMain(argc, argv, &corvaneEngineEntry());
}
