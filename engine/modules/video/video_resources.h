// The video session's resource-table operations over the module's ResourceMgr: the camera
// channels ("VIDEO_" with the owner's decimal user ID, type 0) and the media-file video channel
// ("V_LIVE_ON_DEMAND"), and key 20, the synchronised display (one mode byte, then 32-bit
// little-endian channel IDs). Free functions rather than members, so the room's table stays as
// every other module sees it.
//
// Results: TRUE when the session took the update (result 0); FALSE without a session.
// Threads: engine main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/room/resource_mgr.h"

namespace VideoResources {

constexpr unsigned short kKeyLimits = 1;
constexpr unsigned short kKeyActive = 15;
constexpr unsigned short kKeySync = 20;
constexpr unsigned short kKeyPexip = 254;
inline const std::string kChannelPrefix = "VIDEO_";
inline const std::string kMediaFileChannel = "V_LIVE_ON_DEMAND";

// "VIDEO_" and the user ID as unsigned decimal.
std::string ChannelName(LONGLONG userId);
BOOL CreateVideoChannel(ResourceMgr& table, LONGLONG userId);
BOOL DestroyVideoChannel(ResourceMgr& table, DWORD channel);
// A camera or media-file channel: the user (the owner, or for owner 0 the number after "VIDEO_")
// and the channel; FALSE for any other resource or without a session.
BOOL OnVideoChannelCreate(const ResourceMgr& table, const CUpdateResource& update, LONGLONG& user, DWORD& channel);
// The same filter and user rule; then leaves the removed channel (the update is sent again as kind 4). TRUE
// only when that send returned 0.
BOOL OnVideoChannelDestroy(ResourceMgr& table, CUpdateResource& update, LONGLONG& user, DWORD& channel);

// Key 20 read: FALSE when there is no record or its data is empty (mode 0, no channels then);
// trailing bytes short of a channel ID are ignored.
BOOL GetVideoSyncMode(const ResourceMgr& table, BYTE& mode, std::vector<DWORD>& channels);
// The mode byte and channels parsed from key data; the same rules.
BOOL ParseVideoSyncMode(const std::string& data, BYTE& mode, std::vector<DWORD>& channels);
std::string VideoSyncData(BYTE mode, const std::vector<DWORD>& channels);
BOOL SetVideoSyncMode(ResourceMgr& table, BYTE mode, const std::vector<DWORD>& channels);

}  // namespace VideoResources
