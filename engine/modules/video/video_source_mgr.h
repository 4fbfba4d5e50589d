// CVideoSourceMgr: the video module's table of the video sources announced in the meeting: the
// channel that carries each, the user it belongs to, and whether this client has joined that
// channel to display it. One entry per user (adding a user again moves its entry to the new
// channel and clears its flag); a channel may appear in several entries and every look-up takes
// the first match in insertion order. The video of a shared media file is filed under
// LOD_VIDEO_USER_ID.
//
// Threads: engine main thread only; no locks. Owned by ModuleVideo, which it does not use.
#pragma once

#include <vector>

#include "engine/include/corvane_types.h"

class ModuleVideo;

struct VideoSource {
  DWORD dwChanID = 0;
  BYTE bSub = 0;
  LONGLONG llUserID = 0;
};

class CVideoSourceMgr {
 public:
  explicit CVideoSourceMgr(ModuleVideo* module) : m_pModule(module) {}
  virtual ~CVideoSourceMgr() = default;

  void AddVideoSource(LONGLONG userId, DWORD channel);
  // The first entry of the user goes; the channel is not compared.
  void RemoveVideoSource(LONGLONG userId, DWORD channel);
  // 0 when no entry matches.
  LONGLONG GetUserIDFromChanID(DWORD channel) const;
  DWORD GetChanIDFromUserID(LONGLONG userId) const;
  // Appends (without emptying out) the users of the entries whose flag equals bSub.
  void GetSubscribeVideo(std::vector<LONGLONG>& out, BYTE bSub) const;
  void SetSubcribeInfo(LONGLONG userId, BYTE bSub);
  void ClearData() { m_vecSource.clear(); }

  const std::vector<VideoSource>& Sources() const { return m_vecSource; }
  ModuleVideo* Module() const { return m_pModule; }

 private:
  ModuleVideo* m_pModule;
  std::vector<VideoSource> m_vecSource;
};
