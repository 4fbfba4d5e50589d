// Starting a share of a local media file on a media-on-demand kernel the way the sharing module
// does, for the tests and benchmarks that drive the kernel against a played server. Header-only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/mediafile/live_on_demand.h"

namespace corvane_test {

// Names the sharing user and hands the kernel the file's information record (AAC audio, 30 fps
// video of w × h); the share's ID, as StartLiveOnDemand takes it.
inline std::string OfferLocalFile(CUcLiveOnDemand& kernel, long long me, const std::string& path, int w, int h) {
  kernel.SetOpt(MULTIFILE_OPT_USERID, &me);
  std::string id;
  ILivedemandSink::EncodeID(id, VOD_TYPE_LOCAL, me, "clip", path, "", "", "");
  _UcMultiMediafileInfo info;
  info.m_strFile = id;
  info.m_iAudioCodecType = 106;
  info.m_wVideoWidth = static_cast<uint16_t>(w);
  info.m_wVideoHeight = static_cast<uint16_t>(h);
  info.m_iVideoFps = 30;
  info.m_iWide = 1;
  kernel.SetOpt(MULTIFILE_OPT_FILEINFO, &info);
  return id;
}

// The server's go-ahead for a started share (a start answer with result 0), which resumes the
// paused player at the start.
inline std::string ServerGoAhead(const std::string& id) {
  std::string ok;
  auto u16 = [&](uint16_t v) { ok.append(reinterpret_cast<const char*>(&v), 2); };
  auto u32 = [&](uint32_t v) { ok.append(reinterpret_cast<const char*>(&v), 4); };
  u16(2010), u32(0), u16(0), u32(0), u32(0), u32(0), u16(static_cast<uint16_t>(id.size()));
  ok += id;
  return ok;
}

}  // namespace corvane_test
