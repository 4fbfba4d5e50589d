// The steps the entry's window controllers share: the fixed-size window they build (titled,
// closable, miniaturisable; buffered, deferred; not opaque, alpha 1), the end of their set-up
// (windowDidLoad on the main thread, waited for, then centring), and the registry clean-up after
// their window closed. Main thread only.
#pragma once

#include <QtCore/QString>

#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

namespace entry_windows {

// A window of the registered class for `frame` (`fallback` when frame is empty); nullptr for an
// unknown class. The caller owns it.
platform::Window* makeWindow(const QString& className, const platform::Rect& frame, const platform::Rect& fallback);
// makeWindow for a panel: at level 1 and white, the colour handed on to a panel window's header.
platform::Window* makePanelWindow(const QString& className, const platform::Rect& frame,
                                  const platform::Rect& fallback);
// A panel window passes the colour on to its header strip; any other window takes it itself.
void setPanelBackground(platform::Window* w, const platform::Color& colour);
// Runs the controller's windowDidLoad on the main thread, waiting, then centres its window.
void finishSetUp(MyMeetingWindowController* controller);
// On the main run loop's next turn in the default mode (after a modal run of the window has
// returned): clears the window's delegate and, when `controller` is the one registered under
// `key`, takes the entry out of the registry (which releases the controller).
void removeFromRegistryLater(MyMeetingWindowController* controller, const QString& key);

}  // namespace entry_windows
