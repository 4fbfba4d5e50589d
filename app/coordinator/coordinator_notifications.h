// The names of the coordinator's notifications: the text of the delegate selector that produced
// them, or the name its Part gives. Each carries a new QVariantMap as object, no userInfo.
#pragma once

namespace QVNotif {
// Each colon of the text is an underscore in the constant's name, including the last:
// "broadcastManager:didSetLocked:" is broadcastManager_didSetLocked_. Keep the two in step when
// adding one, since a notification is matched by the text and the compiler can't notice a slip in
// it. Being inline, a constant is one object however many sources include this header.
inline constexpr char broadcastManager_didReceiveBroadcastConnectResult_[] =
    "broadcastManager:didReceiveBroadcastConnectResult:";
inline constexpr char broadcastManager_didReceiveBroadcastConnectFailed_[] =
    "broadcastManager:didReceiveBroadcastConnectFailed:";
// A dotted name rather than a selector: the dots become underscores, and there is no underscore at
// the end.
inline constexpr char notification_joinsuccess_broadcast_receive[] = "notification.joinsuccess.broadcast.receive";
inline constexpr char broadcastManager_didReceiveJoinResultSuccess_selfUserID_[] =
    "broadcastManager:didReceiveJoinResultSuccess:selfUserID:";
inline constexpr char notification_joinfailed_broadcast_receive[] = "notification.joinfailed.broadcast.receive";
inline constexpr char broadcastManager_didReceiveJoinResultFailed_selfUserID_[] =
    "broadcastManager:didReceiveJoinResultFailed:selfUserID:";
inline constexpr char broadcastManager_didSelfLeaveBroadcastFor_[] = "broadcastManager:didSelfLeaveBroadcastFor:";
// The shortest selector form, with a single part, so its only colon is the last character.
inline constexpr char broadcastManagerWillStartReconnect_[] = "broadcastManagerWillStartReconnect:";
inline constexpr char broadcastManager_didSetLocked_[] = "broadcastManager:didSetLocked:";
inline constexpr char broadcastManager_didSetStatus_[] = "broadcastManager:didSetStatus:";
inline constexpr char broadcastManager_didSetRecordingStatus_[] = "broadcastManager:didSetRecordingStatus:";
inline constexpr char broadcastManager_didReceiveBroadcastInfoKey_value_[] =
    "broadcastManager:didReceiveBroadcastInfoKey:value:";
inline constexpr char broadcastManager_didReceiveOtherUser_[] = "broadcastManager:didReceiveOtherUser:";
inline constexpr char broadcastManager_didUpdateUserInfo_updateFlag_[] =
    "broadcastManager:didUpdateUserInfo:updateFlag:";
// Three parts give three colons, and so three underscores.
inline constexpr char broadcastManager_handUpUser_extraData_[] = "broadcastManager:handUpUser:extraData:";
}  // namespace QVNotif
