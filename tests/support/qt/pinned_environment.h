// The environment every application test runs in, set before the application object exists:
// C.UTF-8 locale, UTC, scale factor 1 unless the run asks for 2, no platform theme, the fonts of
// fonts.conf, the offscreen platform unless one is chosen, and a temporary HOME with its own XDG
// folders so that user defaults and data folders never touch the user's own.
#pragma once

#include <QtCore/QString>

namespace peltrix_test {

// Pins the environment; the temporary home lives until the process ends. Main thread, once.
void pinEnvironment();
// The temporary home of this run.
QString temporaryHome();

}  // namespace peltrix_test
