// The names of the coordinator's notifications: the text of the delegate selector that produced
// them, or the name its Part gives. Each carries a new QVariantMap as object, no userInfo.
#pragma once

namespace QVNotif {
// An identifier is its text with each colon or dot turned into an underscore, so either can be
// found from the other. Observers match the text, not the address; inline lets many source files
// include the definitions.
inline constexpr char broadcastManager_didReceiveBroadcastConnectResult_[] =
    "broadcastManager:didReceiveBroadcastConnectResult:";
inline constexpr char broadcastManager_didReceiveBroadcastConnectFailed_[] =
    "broadcastManager:didReceiveBroadcastConnectFailed:";
// The dotted names stand beside the selector names for the join's outcome. The attendee record
// follows the selector form of success, so posting this one alone would not count as a join there.
inline constexpr char notification_joinsuccess_broadcast_receive[] = "notification.joinsuccess.broadcast.receive";
// Ends a reconnect in the attendee record as well as marking the first join, so it has to be taken
// as something that can come again.
inline constexpr char broadcastManager_didReceiveJoinResultSuccess_selfUserID_[] =
    "broadcastManager:didReceiveJoinResultSuccess:selfUserID:";
inline constexpr char notification_joinfailed_broadcast_receive[] = "notification.joinfailed.broadcast.receive";
// Not followed by the attendee record: a rejoin that fails leaves its reconnecting flag standing
// until a success or a leave.
inline constexpr char broadcastManager_didReceiveJoinResultFailed_selfUserID_[] =
    "broadcastManager:didReceiveJoinResultFailed:selfUserID:";
// The attendee record only drops its reconnecting flag on this; times, count and documents stay
// readable after the meeting.
inline constexpr char broadcastManager_didSelfLeaveBroadcastFor_[] = "broadcastManager:didSelfLeaveBroadcastFor:";
// Names with a single colon come from selectors whose one argument is the manager. For the
// attendee record this name also means that its documents are forgotten.
inline constexpr char broadcastManagerWillStartReconnect_[] = "broadcastManagerWillStartReconnect:";
inline constexpr char broadcastManager_didSetLocked_[] = "broadcastManager:didSetLocked:";
inline constexpr char broadcastManager_didSetStatus_[] = "broadcastManager:didSetStatus:";
inline constexpr char broadcastManager_didSetRecordingStatus_[] = "broadcastManager:didSetRecordingStatus:";
inline constexpr char broadcastManager_didReceiveBroadcastInfoKey_value_[] =
    "broadcastManager:didReceiveBroadcastInfoKey:value:";
inline constexpr char broadcastManager_didReceiveOtherUser_[] = "broadcastManager:didReceiveOtherUser:";
inline constexpr char broadcastManager_didUpdateUserInfo_updateFlag_[] =
    "broadcastManager:didUpdateUserInfo:updateFlag:";
inline constexpr char broadcastManager_handUpUser_extraData_[] = "broadcastManager:handUpUser:extraData:";
inline constexpr char broadcastManager_PhoneServiceStatus_[] = "broadcastManager:PhoneServiceStatus:";
inline constexpr char notification_callmyphone_calling_event_wait[] = "notification.callmyphone.calling.event.wait";
inline constexpr char notification_callmyphone_calling_event_status[] = "notification.callmyphone.calling.event.status";
inline constexpr char broadcastManager_saveSettingsInfoKey_strValue_[] =
    "broadcastManager:saveSettingsInfoKey:strValue:";
inline constexpr char broadcastManager_saveSettingsInfoKey_numberValue_[] =
    "broadcastManager:saveSettingsInfoKey:numberValue:";
inline constexpr char broadcastManager_upgradedAppDownLoadUrl_[] = "broadcastManager:upgradedAppDownLoadUrl:";
inline constexpr char broadcastManager_networkStatus_[] = "broadcastManager:networkStatus:";
inline constexpr char broadcastManager_bytesSend_bytesRecv_[] = "broadcastManager:bytesSend:bytesRecv:";
inline constexpr char broadcastManager_lotteryType_userNames_[] = "broadcastManager:lotteryType:userNames:";
// "result" is "1" or "0"; the state already holds the same answer when this is posted.
inline constexpr char broadcastManager_didReceiveAudioModuleInitResult_[] =
    "broadcastManager:didReceiveAudioModuleInitResult:";
inline constexpr char broadcastManager_isMicrophoneAvailable_[] = "broadcastManager:isMicrophoneAvailable:";
// Its dictionary is empty. Whether the local user asked for the change is not told here, only in
// the notice shown after the post.
inline constexpr char broadcastManagerDidActivateMicrophone_[] = "broadcastManagerDidActivateMicrophone:";
// A microphoneAudioWaveValue of 0 is queued after this one, so a level display needs no reset of
// its own.
inline constexpr char broadcastManagerDidInactivateMicrophone_[] = "broadcastManagerDidInactivateMicrophone:";
inline constexpr char broadcastManager_didSetMicrophoneVolume_[] = "broadcastManager:didSetMicrophoneVolume:";
// Besides "value" it carries "userID", the local user's, though the selector names only the value.
// An observer can so treat it like the speaker's per-user level.
inline constexpr char broadcastManager_microphoneAudioWaveValue_[] = "broadcastManager:microphoneAudioWaveValue:";
inline constexpr char broadcastManager_isSpeakerAvailable_[] = "broadcastManager:isSpeakerAvailable:";
inline constexpr char broadcastManagerDidActivateSpeaker_[] = "broadcastManagerDidActivateSpeaker:";
inline constexpr char broadcastManagerDidInactivateSpeaker_[] = "broadcastManagerDidInactivateSpeaker:";
inline constexpr char broadcastManager_didSetSpeakerVolume_[] = "broadcastManager:didSetSpeakerVolume:";
// "userID" is the one the engine reported, so for a telephone line it is the line's, not that of
// the attendee whose session got the level.
inline constexpr char broadcastManager_speakerAudioWaveValue_userID_[] =
    "broadcastManager:speakerAudioWaveValue:userID:";
inline constexpr char broadcastManager_didSetAudioStreamPlayStatus_[] = "broadcastManager:didSetAudioStreamPlayStatus:";
inline constexpr char broadcastManager_didReceiveVideoModuleInitResult_[] =
    "broadcastManager:didReceiveVideoModuleInitResult:";
inline constexpr char broadcastManager_isCameraAvailable_[] = "broadcastManager:isCameraAvailable:";
inline constexpr char broadcastManagerDidActivateCamera_[] = "broadcastManagerDidActivateCamera:";
inline constexpr char broadcastManagerDidInactivateCamera_[] = "broadcastManagerDidInactivateCamera:";
// The first one gives the attendee record its firstTileNs; those after it change nothing there.
inline constexpr char broadcastManager_didDisplayVideo_[] = "broadcastManager:didDisplayVideo:";
inline constexpr char broadcastManager_didUndisplayVideo_[] = "broadcastManager:didUndisplayVideo:";
inline constexpr char broadcastManager_didVideoSyncDisplay_users_[] = "broadcastManager:didVideoSyncDisplay:users:";
inline constexpr char broadcastManager_didSetVideo_active_[] = "broadcastManager:didSetVideo:active:";
inline constexpr char broadcastManager_didReceiveDesktopShareModuleInitResult_[] =
    "broadcastManager:didReceiveDesktopShareModuleInitResult:";
// The attendee record reads "userID" from it to tell the local user's own share from another's.
inline constexpr char broadcastManager_didActivateDesktopShare_[] = "broadcastManager:didActivateDesktopShare:";
inline constexpr char broadcastManagerDidInactivateDesktopShare_[] = "broadcastManagerDidInactivateDesktopShare:";
inline constexpr char broadcastManager_didReceiveLodModuleInitResult_[] =
    "broadcastManager:didReceiveLodModuleInitResult:";
inline constexpr char broadcastManager_didLodStart_[] = "broadcastManager:didLodStart:";
inline constexpr char broadcastManager_didLodFailed_[] = "broadcastManager:didLodFailed:";
inline constexpr char broadcastManager_didLodPlaying_[] = "broadcastManager:didLodPlaying:";
inline constexpr char broadcastManager_didLodSkip_[] = "broadcastManager:didLodSkip:";
inline constexpr char broadcastManager_didLodPause_[] = "broadcastManager:didLodPause:";
inline constexpr char broadcastManager_didLodStop_[] = "broadcastManager:didLodStop:";
inline constexpr char broadcastManager_didLodResourceAdd_[] = "broadcastManager:didLodResourceAdd:";
inline constexpr char broadcastManager_didLodResourceRemove_[] = "broadcastManager:didLodResourceRemove:";
inline constexpr char broadcastManager_didReceiveDocModuleInitResult_[] =
    "broadcastManager:didReceiveDocModuleInitResult:";
// The attendee record needs "docID" in all five document notifications it follows and ignores one
// without it; from this one it also takes "docName".
inline constexpr char broadcastManager_didOpenDocument_[] = "broadcastManager:didOpenDocument:";
// Drops the document from the attendee record with its annotation counts; opened again, it starts
// from nothing.
inline constexpr char broadcastManager_didCloseDocument_[] = "broadcastManager:didCloseDocument:";
// "pageID" and "step" are stored together, so a dictionary without "step" sets the recorded step
// to 0.
inline constexpr char broadcastManager_didSlideToPage_ofDoc_step_[] = "broadcastManager:didSlideToPage:ofDoc:step:";
// Not among the names the attendee record follows; its page and step come from didSlideToPage.
inline constexpr char broadcastManager_didGotoAnimation_ofDoc_step_[] = "broadcastManager:didGotoAnimation:ofDoc:step:";
// May come several times for one stroke. An observer that counts has to go by "annoID", as the
// attendee record does, not by arrivals.
inline constexpr char broadcastManager_didReceiveAnno_onPage_ofDoc_[] = "broadcastManager:didReceiveAnno:onPage:ofDoc:";
// An "annoID" of "0" stands for all annotations of the page, so it must not be looked up as a
// single one.
inline constexpr char broadcastManager_didRemoveAnno_onPage_ofDoc_[] = "broadcastManager:didRemoveAnno:onPage:ofDoc:";
inline constexpr char broadcastManager_didFinishLoadingPage_ofDoc_[] = "broadcastManager:didFinishLoadingPage:ofDoc:";
inline constexpr char broadcastManager_doc_savedOnServer_bySelf_[] = "broadcastManager:doc:savedOnServer:bySelf:";
inline constexpr char broadcastManager_didReceiveChatModuleInitResult_[] =
    "broadcastManager:didReceiveChatModuleInitResult:";
// Posted before the notice to the local user. "enabled" is the value of this call, while the
// notice follows the switch as it stands by then.
inline constexpr char broadcastManager_didSetChattingEnabled_[] = "broadcastManager:didSetChattingEnabled:";
// "iconUrl" is left out when the address is null, so an observer has to allow for the missing key.
inline constexpr char broadcastManager_didChatEmotionIconUpdate_[] = "broadcastManager:didChatEmotionIconUpdate:";
// The three chat names share one dictionary: "messageInfo" is present whenever one is posted,
// because nothing is posted without it, while "fromUser" and "message" are left out when null.
inline constexpr char broadcastManager_didReceivePublicMessage_fromUser_[] =
    "broadcastManager:didReceivePublicMessage:fromUser:";
// The receiver in "messageInfo" is the local user, here and for panelist messages, because the
// callbacks hand over no receiver.
inline constexpr char broadcastManager_didReceivePrivateMessage_fromUser_[] =
    "broadcastManager:didReceivePrivateMessage:fromUser:";
inline constexpr char broadcastManager_didReceivePanelistMessage_fromUser_[] =
    "broadcastManager:didReceivePanelistMessage:fromUser:";
}  // namespace QVNotif
