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
