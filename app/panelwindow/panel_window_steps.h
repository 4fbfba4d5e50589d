// The steps the fixed-size windows' controllers share (the entry's login and leave windows, the
// panels' and QVFixedPanelWindowController's): the window they build (titled, closable,
// miniaturisable unless told otherwise; buffered, deferred; not opaque, alpha 1; kept inside
// its screen's work area, smaller than its own size on a smaller screen), the end of
// their set-up (windowDidLoad on the main thread, waited for, then centring), and the registry
// clean-up after their window closed. Main thread only.
#pragma once

#include <QtCore/QString>

#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

namespace panel_windows {

inline constexpr quint64 kPanelWindowStyle =
    platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable | platform::kWindowStyleMaskMiniaturizable;

// A window of the registered class for `frame` (`fallback` when frame is empty); nullptr for an
// unknown class. The caller owns it.
platform::Window* makeWindow(const QString& className, const platform::Rect& frame, const platform::Rect& fallback,
                             quint64 style = kPanelWindowStyle);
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

}  // namespace panel_windows
