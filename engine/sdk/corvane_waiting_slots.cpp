// The operations whose callee (the room or a meeting module) comes with a later layer: each
// answers failure and says once in the log what is missing.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/include/corvane.h"

// slot 18
BOOL CorvaneImpl::RoomToBackground(BOOL) {
  Waiting(__func__, "audio and video modules");
  return FALSE;
}

// slot 19
BOOL CorvaneImpl::RoomLock(BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 20
BOOL CorvaneImpl::RoomPublish(STATE) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 21
DWORD CorvaneImpl::RoomPublishTime() {
  Waiting(__func__, "room");
  return 0;
}

// slot 22
BOOL CorvaneImpl::RoomRecord(STATE) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 23
BOOL CorvaneImpl::RoomSetData(const std::string&, LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 24
BOOL CorvaneImpl::RoomOpenUserAudio(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 25
BOOL CorvaneImpl::RoomCloseUserAudio(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 26
BOOL CorvaneImpl::RoomOpenUserVideo(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 27
BOOL CorvaneImpl::RoomCloseUserVideo(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 28
BOOL CorvaneImpl::RoomSetUserTopmost(LONGLONG, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 30
BOOL CorvaneImpl::RoomUpgradeUserClient(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 31
BOOL CorvaneImpl::RoomInvateUserAudio(LONGLONG, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 32
BOOL CorvaneImpl::RoomInvateUserVideo(LONGLONG, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 33
BOOL CorvaneImpl::RoomInvateUserAudioVideo(LONGLONG, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 34
BOOL CorvaneImpl::RoomHandup(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 35
BOOL CorvaneImpl::RoomHanddown(BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 36
BOOL CorvaneImpl::RoomRollcall(int) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 37
BOOL CorvaneImpl::RoomRollcallAck() {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->RollcallAck();
}

// slot 38
BOOL CorvaneImpl::IsRollCalling() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 39
BOOL CorvaneImpl::RollCallStart(DWORD) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 40
BOOL CorvaneImpl::RollCallOver() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 41
BOOL CorvaneImpl::RoomSaveRollcallResult() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 42
BOOL CorvaneImpl::PushNotSignRollcall(std::set<LONGLONG>) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 43
BOOL CorvaneImpl::RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->UpdateUser(userId, NameStripSpecialEmoji(name), userData);
}

// slot 45
BOOL CorvaneImpl::RoomIDCGetCurrent(std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 46
BOOL CorvaneImpl::RoomIDCSetCurrent(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 47
LONGLONG CorvaneImpl::RoomDetectToken() {
  Waiting(__func__, "room");
  return 0;
}

// slot 48
BOOL CorvaneImpl::RoomGetToken(ROOM_TOKEN) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 49
BOOL CorvaneImpl::RoomReleaseToken() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 50
BOOL CorvaneImpl::RoomGrantHost(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 51
BOOL CorvaneImpl::RoomGrantPresentor(LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 52
BOOL CorvaneImpl::RoomSetWebLayout(RT_WEB_LAYOUT) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 53
BOOL CorvaneImpl::RoomSetFakeUserBaseQuantity(DWORD) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 54
DWORD CorvaneImpl::RoomGetFakeUserBaseQuantity() {
  Waiting(__func__, "room");
  return 0;
}

// slot 55
BOOL CorvaneImpl::RoomSetFakeUserBaseAlg(DWORD, int) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 56
BOOL CorvaneImpl::RoomGetFakeUserBaseAlg(DWORD&, int&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 57
BOOL CorvaneImpl::RoomPushUserQuantity2Web(BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 58
BOOL CorvaneImpl::RoomPushUserList2Web(BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 59
BOOL CorvaneImpl::RoomNotifyBroadcastMsg(const std::string&, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 60
BOOL CorvaneImpl::RoomCallPhone(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 61
BOOL CorvaneImpl::RoomCancelCalling(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 62
BOOL CorvaneImpl::RoomStartLessonTimer() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 63
DWORD CorvaneImpl::RoomGetLessonTime() {
  Waiting(__func__, "room");
  return 0;
}

// slot 64
BOOL CorvaneImpl::PauseLessonTimer() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 65
BOOL CorvaneImpl::ResumeLessonTimer() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 66
BOOL CorvaneImpl::IsLessonTimerPaused() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 67
DWORD CorvaneImpl::RoomGetSvrTime() {
  Waiting(__func__, "room");
  return 0;
}

// slot 68
BOOL CorvaneImpl::RoomClassAlarm() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 71
BOOL CorvaneImpl::DocRemoteOpen(const std::string&, const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 72
BOOL CorvaneImpl::DocRemoteOpen(const std::string&, const std::string&, int) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 87
BOOL CorvaneImpl::ChatWithPersion(const std::string&, const std::string&, LONGLONG, const std::string&) {
  Waiting(__func__, "chat module");
  return FALSE;
}

// slot 88
BOOL CorvaneImpl::ChatWithPanelist(const std::string&, const std::string&, const std::string&) {
  Waiting(__func__, "chat module");
  return FALSE;
}

// slot 89
BOOL CorvaneImpl::ChatWithPublic(const std::string&, const std::string&, const std::string&) {
  Waiting(__func__, "chat module");
  return FALSE;
}

// slot 90
BOOL CorvaneImpl::ChatEnable(LONGLONG, BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 91
BOOL CorvaneImpl::ChatSendCensorMsg(LONGLONG) {
  Waiting(__func__, "chat module");
  return FALSE;
}

// slot 92
BOOL CorvaneImpl::ChatSendCensorMsg(const std::string&) {
  Waiting(__func__, "chat module");
  return FALSE;
}

// slot 93
BOOL CorvaneImpl::AudioOpenMic() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 94
BOOL CorvaneImpl::AudioCloseMic() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 95
BOOL CorvaneImpl::AudioOpenSpeaker() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 96
BOOL CorvaneImpl::AudioCloseSpeaker() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 97
BOOL CorvaneImpl::AudioMuteMic(BOOL) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 98
BOOL CorvaneImpl::AudioIsMicMute() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 99
BOOL CorvaneImpl::AudioMuteSpeaker(BOOL) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 100
BOOL CorvaneImpl::AudioIsSpeakerMute() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 101
WORD CorvaneImpl::AudioGetMicVolume() {
  Waiting(__func__, "audio module");
  return 0;
}

// slot 102
BOOL CorvaneImpl::AudioSetMicVolume(WORD) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 103
WORD CorvaneImpl::AudioGetSpeakerVolume() {
  Waiting(__func__, "audio module");
  return 0;
}

// slot 104
BOOL CorvaneImpl::AudioSetSpeakerVolume(WORD) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 105
BOOL CorvaneImpl::AudioStreamPlay(const std::string&, const std::string&, BOOL, const std::string&) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 106
BOOL CorvaneImpl::AudioStreamStop() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 107
BOOL CorvaneImpl::SetVadFlag(BOOL) {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 108
BOOL CorvaneImpl::GetVadFlag() {
  Waiting(__func__, "audio module");
  return FALSE;
}

// slot 109
BOOL CorvaneImpl::LodStart(const std::string&, DWORD, int) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 110
BOOL CorvaneImpl::LodSkip(const std::string&, DWORD) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 111
BOOL CorvaneImpl::LodStop(const std::string&) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 112
BOOL CorvaneImpl::LodPause(const std::string&) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 113
BOOL CorvaneImpl::LodAdd(const std::string&, const std::string&) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 114
BOOL CorvaneImpl::LodRemove(const std::string&) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 115
BOOL CorvaneImpl::LodGetPlayParam(int&, int&, int&, BOOL&) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 116
BOOL CorvaneImpl::LodSetPlayParam(int, int, int, BOOL) {
  Waiting(__func__, "media-file module");
  return FALSE;
}

// slot 117
BOOL CorvaneImpl::VoteAdd(CVoteGroup*) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 118
BOOL CorvaneImpl::VoteDel(const std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 119
BOOL CorvaneImpl::VotePublish(const std::string&, BOOL) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 120
BOOL CorvaneImpl::VotePublishResult(const std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 121
BOOL CorvaneImpl::VoteSubmit(const std::string&, const std::list<CVoteResultItem>&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 122
BOOL CorvaneImpl::VoteDeadline(const std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 123
BOOL CorvaneImpl::VoteAddThirdUrl(const std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 124
BOOL CorvaneImpl::VoteImport(const std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 125
BOOL CorvaneImpl::VoteImportData(std::list<CVoteGroup>&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 126
BOOL CorvaneImpl::VoteExport(std::string&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 127
BOOL CorvaneImpl::CardPublish(int, const std::list<std::pair<int, std::string>>&, int) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 128
BOOL CorvaneImpl::CardPublishResult(const std::list<int>&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 129
BOOL CorvaneImpl::CardSubmit(const std::list<int>&) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 130
BOOL CorvaneImpl::CardEnd() {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 131
BOOL CorvaneImpl::VieToAnswerFirstStart(int, int) {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 132
BOOL CorvaneImpl::VieToAnswerFirstEnd() {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 133
BOOL CorvaneImpl::VieToAnswerFirstSubmit() {
  Waiting(__func__, "vote module");
  return FALSE;
}

// slot 134
BOOL CorvaneImpl::VideoOpenCamera() {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 135
BOOL CorvaneImpl::VideoCloseCamera() {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 136
BOOL CorvaneImpl::VideoDisplayVideo(LONGLONG) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 137
BOOL CorvaneImpl::VideoUndisplayVideo(LONGLONG) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 138
BOOL CorvaneImpl::VideoActive(LONGLONG, BOOL) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 139
BOOL CorvaneImpl::VideoSetSyncDisplay(BOOL) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 140
BOOL CorvaneImpl::VideoSetRenderHWND(int, void*) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 141
BOOL CorvaneImpl::VideoSetParam(LONGLONG, int, int, int, int) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 142
BOOL CorvaneImpl::VideoGetParam(LONGLONG, int&, int&, int&, int&) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 143
BOOL CorvaneImpl::VideoControlDevice(BOOL) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 144
BOOL CorvaneImpl::VideoPush2Pexip(LONGLONG, BOOL) {
  Waiting(__func__, "video module");
  return FALSE;
}

// slot 145
BOOL CorvaneImpl::FtDownloadFile(DWORD, const std::string&) {
  Waiting(__func__, "file-transfer module");
  return FALSE;
}

// slot 146
BOOL CorvaneImpl::FtUploadFile(const std::string&) {
  Waiting(__func__, "file-transfer module");
  return FALSE;
}

// slot 147
BOOL CorvaneImpl::FtCancelDownload(DWORD) {
  Waiting(__func__, "file-transfer module");
  return FALSE;
}

// slot 148
BOOL CorvaneImpl::FtCancelUpload(DWORD) {
  Waiting(__func__, "file-transfer module");
  return FALSE;
}

// slot 149
BOOL CorvaneImpl::FtRemoveFile(DWORD) {
  Waiting(__func__, "file-transfer module");
  return FALSE;
}

// slot 150
BOOL CorvaneImpl::AsBegin(BOOL) {
  Waiting(__func__, "desktop-sharing module");
  return FALSE;
}

// slot 151
BOOL CorvaneImpl::AsEnd() {
  Waiting(__func__, "desktop-sharing module");
  return FALSE;
}

// slot 152
void CorvaneImpl::AsForceKey() {
  Waiting(__func__, "desktop-sharing module");
}

// slot 153
void CorvaneImpl::AsVideoOverlayEnable(BOOL) {
  Waiting(__func__, "video and sharing modules");
}

// slot 154
DWORD CorvaneImpl::AsGetTimeStamp() {
  Waiting(__func__, "desktop-sharing module");
  return 0;
}

// slot 155
void CorvaneImpl::AsPushModeEnable(bool) {
  Waiting(__func__, "desktop-sharing module");
}

// slot 156
bool CorvaneImpl::AsPushModeData(void*, int, int, int, int, int, void*) {
  Waiting(__func__, "desktop-sharing module");
  return false;
}

// slot 157
BOOL CorvaneImpl::QaAddQuestion(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 158
BOOL CorvaneImpl::QaDeleteQuestion(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 159
BOOL CorvaneImpl::QaAddSameQuestion(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 160
BOOL CorvaneImpl::QaVoiceReplyBegin(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 161
BOOL CorvaneImpl::QaVoiceReplyEnd(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 162
BOOL CorvaneImpl::QaAddAnswer(const std::string&, const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 163
BOOL CorvaneImpl::QaPublish(std::string, BOOL) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 164
BOOL CorvaneImpl::QaPush2Panelist(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 165
BOOL CorvaneImpl::QaAssign2Panelist(const std::string&, LONGLONG) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 166
BOOL CorvaneImpl::QaSetReplyByVoice(const std::string&, BOOL) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 167
BOOL CorvaneImpl::QaNowReplyingByVoice(const std::string&, BOOL) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 168
BOOL CorvaneImpl::QaNowReplyingByText(const std::string&, DWORD) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 169
BOOL CorvaneImpl::QaSetState(BOOL, BOOL, BOOL) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 170
BOOL CorvaneImpl::QaAskExistQuestion(const std::string&) {
  Waiting(__func__, "questions module");
  return FALSE;
}

// slot 173
BOOL CorvaneImpl::LotteryBegin() {
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}

// slot 174
BOOL CorvaneImpl::LotteryEnd(const std::string&) {
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}

// slot 175
BOOL CorvaneImpl::LotteryCancel() {
  Waiting(__func__, "lottery broadcast module");
  return FALSE;
}

// slot 177
std::string CorvaneImpl::HongbaoCreateRandom(DWORD, DWORD, DWORD, BOOL, const std::string&) {
  Waiting(__func__, "room");
  return std::string();
}

// slot 178
std::string CorvaneImpl::HongbaoCreateForSomeBody(DWORD, DWORD, LONGLONG, const std::string&,
                                                  const std::string&) {
  Waiting(__func__, "room");
  return std::string();
}

// slot 179
BOOL CorvaneImpl::HongbaoGrab(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 180
BOOL CorvaneImpl::HongbaoQueryGrabList(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 181
BOOL CorvaneImpl::HongbaoQueryList() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 182
BOOL CorvaneImpl::HongbaoQuerySelfGrabList() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 183
BOOL CorvaneImpl::HongbaoQueryBalance() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 184
BOOL CorvaneImpl::SetPraiseInfo(const std::string&, DWORD) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 185
BOOL CorvaneImpl::GetPraiseInfo(const std::string&, LONGLONG) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 186
BOOL CorvaneImpl::SendPraise(const std::string&, LONGLONG, const std::string&, const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 187
BOOL CorvaneImpl::GetPraiseTotal(const std::string&) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 188
BOOL CorvaneImpl::GetPraiseRecvList(const std::string&, DWORD) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 189
BOOL CorvaneImpl::TipQueryTotalAmount() {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 190
BOOL CorvaneImpl::TipQueryTopList(int) {
  Waiting(__func__, "room");
  return FALSE;
}

// slot 191
BOOL CorvaneImpl::SetRecordRemindInfo(BOOL, DWORD) {
  Waiting(__func__, "room");
  return FALSE;
}
