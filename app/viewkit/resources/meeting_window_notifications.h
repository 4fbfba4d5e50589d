// The names of the notifications the meeting window posts about itself, each with its
// dictionary as the object. Popover hosts and self-closing menus listen to most of them.
#pragma once

namespace QVMeetingWindowNotif {
inline constexpr char meetingWindow_windowWillMove_[] = "meetingWindow_windowWillMove:";
inline constexpr char meetingWindow_windowDidMove_[] = "meetingWindow_windowDidMove:";
inline constexpr char meetingWindow_windowWillResize_[] = "meetingWindow_windowWillResize:";
inline constexpr char meetingWindow_windowWillUseStandardFrame_[] = "meetingWindow_windowWillUseStandardFrame:";
inline constexpr char meetingWindow_windowWillMiniaturize_[] = "meetingWindow_windowWillMiniaturize:";
inline constexpr char meetingWindow_windowDidDeminiaturize_[] = "meetingWindow_windowDidDeminiaturize:";
inline constexpr char meetingWindow_viewWillEnterFullScreen_[] = "meetingWindow_viewWillEnterFullScreen:";
inline constexpr char meetingWindow_viewWillExitFullScreen_[] = "meetingWindow_viewWillExitFullScreen:";
inline constexpr char meetingWindow_windowWillEnterFullScreen_[] = "meetingWindow_windowWillEnterFullScreen:";
inline constexpr char meetingWindow_windowWillExitFullScreen_[] = "meetingWindow_windowWillExitFullScreen:";
inline constexpr char meetingWindow_windowDidChangeScreen_[] = "meetingWindow_windowDidChangeScreen:";
inline constexpr char meetingWindow_showCursorControls_[] = "meetingWindow_showCursorControls:";
inline constexpr char meetingWindow_hideCursorControls_[] = "meetingWindow_hideCursorControls:";
}  // namespace QVMeetingWindowNotif
