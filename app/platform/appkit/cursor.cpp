/*
 * Combines two independent reasons for hiding the pointer, a nested count and a flag that ends
 * with the next motion, into one override cursor.
 */
#include "app/platform/appkit/cursor.h"

#include <QtGui/QGuiApplication>

namespace platform {
namespace {

int g_hide_count = 0;
bool g_hidden_until_moves = false;
bool g_blank_pushed = false;

// One blank override cursor while either reason holds.
void apply() {
  const bool hidden = g_hide_count > 0 || g_hidden_until_moves;
  // Qt stacks override cursors, so each push needs exactly one pop; acting only on a change keeps
  // them paired.
  if (hidden == g_blank_pushed) return;
  g_blank_pushed = hidden;
  if (hidden) {
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

}  // namespace

void Cursor::hide() {
  ++g_hide_count;
  apply();
}

void Cursor::unhide() {
  // An extra unhide is ignored, so the next hide still takes effect.
  if (g_hide_count > 0) --g_hide_count;
  apply();
}

void Cursor::setHiddenUntilMouseMoves(bool flag) {
  g_hidden_until_moves = flag;
  apply();
}

bool Cursor::isHidden() { return g_blank_pushed; }

void Cursor::pointerMoved() {
  if (!g_hidden_until_moves) return;
  // Only the flag ends here; a positive hide count keeps the pointer hidden.
  g_hidden_until_moves = false;
  apply();
}

}  // namespace platform
