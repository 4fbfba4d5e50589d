// The names of the notifications the video tiles post and observe. Every one carries its data as
// a dictionary in the notification's object, user IDs and tags as decimal text.
#pragma once

namespace QVVideoNotif {
// Posted by a tile.
inline constexpr char videoItemView_closeVideoButtonDidPress_[] = "videoItemView_closeVideoButtonDidPress:";
inline constexpr char videoItemView_fullScreenButtonDidPress_[] = "videoItemView_fullScreenButtonDidPress:";
// Posted by the region (and by a tile, for the multimedia area).
inline constexpr char videoRegionView_enterFullScreenButtonDidPress_[] = "videoRegionView_enterFullScreenButtonDidPress:";
inline constexpr char videoRegionView_exitFullScreenButtonDidPress_[] = "videoRegionView_exitFullScreenButtonDidPress:";
inline constexpr char meetingView_exitFullScreenButtonDidPress[] = "meetingView_exitFullScreenButtonDidPress";
// Posted by the panel's hide button.
inline constexpr char rightcontainer_videoview_hidden[] = "notification.rightcontainer.videoview.hidden";
// Observed: the meeting state's and the coordinator's.
inline constexpr char updateusername_receive[] = "notification.userinfo.updateusername.receive";
inline constexpr char SetRoleLecturer[] = "broadcastManager:SetRoleLecturer";
inline constexpr char CancelRoleLecturer[] = "broadcastManager:CancelRoleLecturer";
inline constexpr char SetRoleOrganizer[] = "broadcastManager:SetRoleOrganizer";
inline constexpr char CancelRoleOrganizer[] = "broadcastManager:CancelRoleOrganizer";
inline constexpr char microphoneAudioWaveValue_[] = "broadcastManager:microphoneAudioWaveValue:";
inline constexpr char speakerAudioWaveValue_userID_[] = "broadcastManager:speakerAudioWaveValue:userID:";
// Observed: the meeting window's.
inline constexpr char viewWillEnterFullScreen_[] = "meetingWindow_viewWillEnterFullScreen:";
inline constexpr char viewWillExitFullScreen_[] = "meetingWindow_viewWillExitFullScreen:";
inline constexpr char windowWillEnterFullScreen_[] = "meetingWindow_windowWillEnterFullScreen:";
inline constexpr char windowWillExitFullScreen_[] = "meetingWindow_windowWillExitFullScreen:";
inline constexpr char showCursorControls_[] = "meetingWindow_showCursorControls:";
inline constexpr char hideCursorControls_[] = "meetingWindow_hideCursorControls:";
inline constexpr char clearmyself_broadcast_leave[] = "notification.clearmyself.broadcast.leave";
inline constexpr char joinsuccess_broadcast_receive[] = "notification.joinsuccess.broadcast.receive";
}  // namespace QVVideoNotif
