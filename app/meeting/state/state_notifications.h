// The names of the notifications the meeting state posts. Each carries a QVariantMap as its
// object (user IDs as "%lld" text) and no userInfo, and is posted on the main thread.
#pragma once

namespace QVNotif {
inline constexpr char notification_clearuiview_broadcast_leave[] = "notification.clearuiview.broadcast.leave";
inline constexpr char notification_clearmyself_broadcast_leave[] = "notification.clearmyself.broadcast.leave";
inline constexpr char checkMeetingCanJoinSuccessOperationError_[] = "checkMeetingCanJoinSuccessOperationError:";
// The map carries userID, newRoleLecturer and oldRoleLecturer; with no lecturer before,
// oldRoleLecturer is 0.
inline constexpr char broadcastManager_SetRoleLecturer[] = "broadcastManager:SetRoleLecturer";
inline constexpr char broadcastManager_CancelRoleLecturer[] = "broadcastManager:CancelRoleLecturer";
inline constexpr char broadcastManager_SetRoleOrganizer[] = "broadcastManager:SetRoleOrganizer";
inline constexpr char broadcastManager_CancelRoleOrganizer[] = "broadcastManager:CancelRoleOrganizer";
// The map reuses the lecturer keys for the order, and a positive order is reported as 1: going
// from 0 to 2 gives oldRoleLecturer=0 and newRoleLecturer=1.
inline constexpr char broadcastManager_SetUserInfoOrder[] = "broadcastManager:SetUserInfoOrder";
inline constexpr char broadcastManager_CancelUserInfoOrder[] = "broadcastManager:CancelUserInfoOrder";
// The ID travels under loseUserID here, not userID. The trailing colon belongs to the string and
// takes part in comparisons.
inline constexpr char broadcastManager_didLoseOtherUser_[] = "broadcastManager:didLoseOtherUser:";
inline constexpr char notification_userinfo_updateusername_receive[] = "notification.userinfo.updateusername.receive";
// Posted with no object at all, so an observer's object.toMap() yields an empty map.
inline constexpr char notification_userinfo_ownerRole_changed[] = "notification.userinfo.ownerRole.changed";
inline constexpr char didReceiveMyTelphoneNumberUser_[] = "didReceiveMyTelphoneNumberUser:";
inline constexpr char didLoseMyTelphoneNumberUser_[] = "didLoseMyTelphoneNumberUser:";
inline constexpr char didReceiveOtherTelphoneNumberUser_[] = "didReceiveOtherTelphoneNumberUser:";
inline constexpr char didLoseOtherTelphoneNumberUser_[] = "didLoseOtherTelphoneNumberUser:";
// Sent when the local user's telephone line or microphone is active, its counterpart below when
// neither is; both carry an empty map.
inline constexpr char notification_audiooption_select_event_receive[] = "notification.audiooption.select.event.receive";
inline constexpr char notification_audiooption_select_event_lose[] = "notification.audiooption.select.event.lose";
inline constexpr char broadcastManager_handDownUser[] = "broadcastManager:handDownUser";
}  // namespace QVNotif
