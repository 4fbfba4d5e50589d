/*
 * Keeps one process-wide hook pointer and answers through a shared default object whenever that
 * pointer is null.
 */
#include "app/videotiles/video_tiles_window_hooks.h"

namespace {

QVVideoTilesWindowHooks* g_hooks = nullptr;

}  // namespace

QVVideoTilesWindowHooks& QVVideoTilesWindowHooks::installed() {
  static QVVideoTilesWindowHooks defaults;
  return g_hooks != nullptr ? *g_hooks : defaults;
}

void QVVideoTilesWindowHooks::install(QVVideoTilesWindowHooks* hooks) { g_hooks = hooks; }
