// What the attendee list asks of the meeting window above it: whether one region fills the
// window (the document, 1, or the video region, 2), the tool bar's own pending request for the
// local user (the twin of the own row's), the video region's tiles (the four-video limit), the
// attendee table of the window's panel (the hover bar's wheel refresh) and the tool bar's
// per-attendee menu.
// Until the window installs its hooks, the defaults answer as no window would: not full screen,
// no tool bar, no tiles, no panel and no menu.
//
// Install from the main thread before the first meeting window; not owned. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class QVContactView;

namespace platform {
class Menu;
}

class QVAttendeeWindowHooks {
 public:
  enum class Device { HandUp, Camera, Micphone };
  virtual ~QVAttendeeWindowHooks() = default;
  virtual bool isFullScreenViewMode() { return false; }
  virtual int64_t theFullScreenState() { return 0; }
  virtual void startToolBarAnimating(Device, bool) {}
  virtual void stopToolBarAnimating(Device, bool) {}
  // The number of tiles in the video region and whether `userID` has one.
  virtual int64_t videoItemInfosCount() { return 0; }
  virtual bool hasVideoItem(int64_t) { return false; }
  // The attendee table of the meeting window's panel, nullptr when there is none.
  virtual QVContactView* windowContactView() { return nullptr; }
  // The per-attendee menu for a participant with these role bits; nullptr when it offers none.
  // (Defined where platform::Menu is complete, which destroying the pointer needs.)
  virtual std::unique_ptr<platform::Menu> menuMoresUser(int64_t, int64_t);

  static QVAttendeeWindowHooks& installed();
  // nullptr restores the defaults.
  static void install(QVAttendeeWindowHooks* hooks);
};
