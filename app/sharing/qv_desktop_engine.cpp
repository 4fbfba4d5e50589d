#include "app/sharing/qv_desktop_engine.h"

QVDesktopEngine* QVDesktopEngine::sharedInstance() {
  static QVDesktopEngine* engine = new QVDesktopEngine();
  return engine;
}

void QVDesktopEngine::install() { meetingCollaborators().desktopEngine = sharedInstance(); }
