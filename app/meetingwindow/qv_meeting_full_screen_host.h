// QVMeetingFullScreenHost: the meeting view's own full-screen mode (the view full screen of
// NSView's enterFullScreenMode:withOptions:). One region of the live layout at a time (the
// multimedia container or the video panel) is taken out of its place and shown alone in a
// frameless top-level window that covers one screen in the window manager's full screen; when
// the mode ends, or another region takes its place, the region goes back to the same superview,
// in the same stacking place and with the same Cocoa frame it had. While shown, the region fills
// the window and follows its size. Escape pressed there, with no view taking it, posts
// "meetingView_exitFullScreenButtonDidPress", the same notice the regions' own Escape posts.
//
// Owned by the meeting view. The host window is its own; a region stays owned by the view tree
// (the host only borrows it). Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/color.h"

class QVMeetingFullScreenHost {
 public:
  static constexpr char kExitNotification[] = "meetingView_exitFullScreenButtonDidPress";

  QVMeetingFullScreenHost() = default;
  // Returns a region still shown and closes the window.
  ~QVMeetingFullScreenHost();
  QVMeetingFullScreenHost(const QVMeetingFullScreenHost&) = delete;
  QVMeetingFullScreenHost& operator=(const QVMeetingFullScreenHost&) = delete;

  // Shows `region` alone over `screen`; false (and nothing changes) when the mode is on already
  // or the region is missing or has no superview to return to.
  bool enter(platform::View* region, const platform::Screen& screen, const platform::Color& background);
  // Puts the shown region back and shows `region` in its place; false when the mode is off or
  // the new region cannot be taken (then the old one stays).
  bool replaceRegion(platform::View* region);
  // Puts the region back and closes the window; nothing when the mode is off.
  void exit();

  bool isActive() const { return !window_.isNull(); }
  platform::View* region() const { return region_.data(); }
  platform::Window* window() const { return window_.data(); }
  // The region's frame while shown: the window's whole content.
  platform::Rect regionFrame() const;
  // Called after the region has followed a change of the window's size.
  void setDidResize(std::function<void()> handler) { did_resize_ = std::move(handler); }

 private:
  bool take(platform::View* region);
  void giveBack();

  QPointer<platform::Window> window_;
  QPointer<platform::Window> key_before_;
  QPointer<platform::View> region_;
  QPointer<platform::View> home_;        // the region's superview
  QPointer<platform::View> next_above_;  // the sibling just above it there, to restack under
  platform::Rect home_frame_;
  std::function<void()> did_resize_;
};
