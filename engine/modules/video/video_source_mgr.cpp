/*
 * Keeps the list of announced video sources and translates between users and channels by scanning
 * it. An entry's flag starts at 0, is changed through SetSubcribeInfo and selects entries in
 * GetSubscribeVideo, so a user must be added before the flag can be set.
 */
#include "engine/modules/video/video_source_mgr.h"

#include "engine/base/log_wrapper.h"

void CVideoSourceMgr::AddVideoSource(LONGLONG userId, DWORD channel) {
  for (VideoSource& s : m_vecSource) {
    if (s.llUserID == userId) {
      s.dwChanID = channel;
      s.bSub = 0;
      return;
    }
  }
  // The initialiser follows the field order of VideoSource: channel, flag, user.
  m_vecSource.push_back(VideoSource{channel, 0, userId});
}

void CVideoSourceMgr::RemoveVideoSource(LONGLONG userId, DWORD) {
  for (auto it = m_vecSource.begin(); it != m_vecSource.end(); ++it) {
    if (it->llUserID == userId) {
      // Erasing invalidates the iterator, so the loop has to end here; one entry per user makes
      // that enough.
      m_vecSource.erase(it);
      return;
    }
  }
}

LONGLONG CVideoSourceMgr::GetUserIDFromChanID(DWORD channel) const {
  for (const VideoSource& s : m_vecSource)
    if (s.dwChanID == channel) return s.llUserID;
  return 0;
}

DWORD CVideoSourceMgr::GetChanIDFromUserID(LONGLONG userId) const {
  for (const VideoSource& s : m_vecSource)
    if (s.llUserID == userId) return s.dwChanID;
  return 0;
}

void CVideoSourceMgr::GetSubscribeVideo(std::vector<LONGLONG>& out, BYTE bSub) const {
  for (const VideoSource& s : m_vecSource) {
    if (s.bSub != bSub) continue;
    LOG_INFO("CVideoSourceMgr::GetSubscribeVideo, sub id = " << s.llUserID);
    out.push_back(s.llUserID);
  }
}

// For a user without an entry nothing changes, and only the absence of the "ok" line in the log
// shows it.
void CVideoSourceMgr::SetSubcribeInfo(LONGLONG userId, BYTE bSub) {
  LOG_INFO("CVideoSourceMgr::SetSubcribeInfo, id = " << userId << ", bSub = " << static_cast<int>(bSub));
  for (VideoSource& s : m_vecSource) {
    if (s.llUserID == userId) {
      s.bSub = bSub;
      LOG_INFO("CVideoSourceMgr::SetSubcribeInfo ok");
      return;
    }
  }
}
