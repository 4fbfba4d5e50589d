// platform::Cursor: NSCursor's hiding. hide and unhide nest (a count); setHiddenUntilMouseMoves
// hides it until the next pointer motion the application sees. Hidden means a blank override
// cursor over the application's windows. Main thread only.
#pragma once

namespace platform {

class Cursor {
 public:
  static void hide();
  static void unhide();
  static void setHiddenUntilMouseMoves(bool flag);
  // Whether the blank cursor is shown now (tests).
  static bool isHidden();
  // Called by the application on every pointer motion.
  static void pointerMoved();
};

}  // namespace platform
