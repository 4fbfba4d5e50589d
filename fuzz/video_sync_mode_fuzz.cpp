// Key 20 of the video session (synchronised display) as the server hands it on: arbitrary data.
// It reads as present exactly when it is not empty, with one channel per whole 4 bytes after the
// mode byte, and writing the mode and channels back gives the data without its trailing bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/modules/video/video_resources.h"
#include "fuzz/fuzz_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ResourceMgr table;
  CSimpleResource key;
  key.m_wType = VideoResources::kKeySync;
  key.m_strValue.assign(reinterpret_cast<const char*>(data), size);
  table.resources.push_back(key);
  BYTE mode = 0xAA;
  std::vector<DWORD> channels{1};
  const BOOL present = VideoResources::GetVideoSyncMode(table, mode, channels);
  fuzz_clock::Check((present != 0) == (size != 0));
  if (!present) {
    fuzz_clock::Check(mode == 0 && channels.empty());
    return 0;
  }
  fuzz_clock::Check(channels.size() == (size - 1) / 4);
  const std::string back = VideoResources::VideoSyncData(mode, channels);
  fuzz_clock::Check(back == key.m_strValue.substr(0, 1 + 4 * channels.size()));
  return 0;
}
