// The operations whose callee (the room or a meeting module) comes with a later layer: each
// answers failure and says once in the log what is missing.
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"

// slot 37
BOOL CorvaneImpl::RoomRollcallAck() {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->RollcallAck();
}

// slot 43
BOOL CorvaneImpl::RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->UpdateUser(userId, NameStripSpecialEmoji(name), userData);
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

