/*
 * Turns video channel operations into updates sent through the session, and incoming updates back
 * into a user and a channel. The two On functions filter an update by its description first and
 * fill their outputs only when it passes. The synchronised display takes a separate path: mode and
 * channels are packed into a byte string, stored under a key, and unpacked by the matching parser.
 * No state is kept here; it lives in the ResourceMgr passed in.
 */
#include "engine/modules/video/video_resources.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace VideoResources {

namespace {

constexpr DWORD kLeave = 4;

bool IsCameraChannel(const std::string& desc) {
  // compare clips the range to the description's end, so a shorter text such as "VID" simply
  // compares unequal.
  return desc.compare(0, kChannelPrefix.size(), kChannelPrefix) == 0;
}

bool IsVideoChannel(const CUpdateResource& update) {
  const std::string& desc = update.m_resource.m_strDesc;
  return IsCameraChannel(desc) || desc == kMediaFileChannel;
}

// The owner, or for owner 0 the user the camera channel's name gives.
LONGLONG ChannelOwner(const CSimpleResource& r) {
  if (r.m_llId != 0 || !IsCameraChannel(r.m_strDesc)) return r.m_llId;
  // Without digits after the prefix this gives 0. Parsing as unsigned mirrors ChannelName: ID -1
  // is written as 18446744073709551615 and the cast brings back -1.
  return static_cast<LONGLONG>(strtoull(r.m_strDesc.c_str() + kChannelPrefix.size(), nullptr, 10));
}

}  // namespace

std::string ChannelName(LONGLONG userId) {
  // Room for the 20 digits of the largest 64-bit value and the terminator.
  char digits[24];
  snprintf(digits, sizeof(digits), "%" PRIu64, static_cast<uint64_t>(userId));
  return kChannelPrefix + digits;
}

BOOL CreateVideoChannel(ResourceMgr& table, LONGLONG userId) {
  if (!table.session) return FALSE;
  CUpdateResource update;
  update.m_dwUpdateType = UT_ADD;
  update.m_resource.m_wType = 0;
  update.m_resource.m_strDesc = ChannelName(userId);
  update.m_resource.m_llId = userId;
  update.m_resource.m_dwValue = 0;
  return table.session->UpdateResource(1, &update) == 0 ? TRUE : FALSE;
}

BOOL DestroyVideoChannel(ResourceMgr& table, DWORD channel) {
  if (!table.session) return FALSE;
  CUpdateResource update;
  update.m_dwUpdateType = UT_REMOVE;
  update.m_resource.m_wType = 0;
  update.m_resource.m_llId = 0;
  // The channel number alone tells what to remove; the description stays unset.
  update.m_resource.m_dwValue = channel;
  return table.session->UpdateResource(1, &update) == 0 ? TRUE : FALSE;
}

BOOL OnVideoChannelCreate(const ResourceMgr& table, const CUpdateResource& update, LONGLONG& user,
                          DWORD& channel) {
  if (!table.session || !IsVideoChannel(update)) return FALSE;
  user = ChannelOwner(update.m_resource);
  channel = update.m_resource.m_dwValue;
  return TRUE;
}

BOOL OnVideoChannelDestroy(ResourceMgr& table, CUpdateResource& update, LONGLONG& user, DWORD& channel) {
  if (!table.session || !IsVideoChannel(update)) return FALSE;
  // Filled before the send, so both outputs are valid even when a failed send gives FALSE.
  user = ChannelOwner(update.m_resource);
  channel = update.m_resource.m_dwValue;
  update.m_dwUpdateType = kLeave;
  return table.session->UpdateResource(1, &update) == 0 ? TRUE : FALSE;
}

BOOL ParseVideoSyncMode(const std::string& data, BYTE& mode, std::vector<DWORD>& channels) {
  mode = 0;
  channels.clear();
  if (data.empty()) return FALSE;
  mode = static_cast<BYTE>(data[0]);
  // Whole IDs after the mode byte: 10 bytes give (10 - 1) / 4 = 2, with one byte left over. The
  // empty test above keeps size() - 1 from wrapping.
  const size_t count = (data.size() - 1) / 4;
  for (size_t i = 0; i < count; ++i) {
    // Read as unsigned, or a byte of 0x80 and up would sign-extend into the higher bits. Bytes 01
    // 02 00 00 give 1 + 2 * 256 = 513.
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + 1 + 4 * i;
    channels.push_back(static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
                       static_cast<DWORD>(p[3]) << 24);
  }
  return TRUE;
}

BOOL GetVideoSyncMode(const ResourceMgr& table, BYTE& mode, std::vector<DWORD>& channels) {
  const CSimpleResource* key = table.FindKey(kKeySync);
  if (!key) return FALSE;
  return ParseVideoSyncMode(key->m_strValue, mode, channels);
}

std::string VideoSyncData(BYTE mode, const std::vector<DWORD>& channels) {
  // Mode 1 with channel 513 becomes the five bytes 01 01 02 00 00.
  std::string data(1, static_cast<char>(mode));
  for (DWORD c : channels)
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<char>((c >> shift) & 0xFF));
  return data;
}

BOOL SetVideoSyncMode(ResourceMgr& table, BYTE mode, const std::vector<DWORD>& channels) {
  return table._setKV(kKeySync, VideoSyncData(mode, channels), 0, nullptr);
}

}  // namespace VideoResources
