/*
 * Turns the engine's camera calls into facade calls or settings, and the answers into the return
 * codes of the engine's interfaces. The objects keep no state: the facade is looked up anew on
 * every call, so one that appears or goes between two calls is noticed. Listed cameras pass
 * through a size check and a cut before their strings reach the engine's fixed buffers.
 */
#include "engine/modules/video/video_device_operate4_mobile.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

}  // namespace

std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte left out, and it exists because text is longer than max. For the
  // bytes 61 C3 A9 and max 2 it is A9, a continuation byte, so end steps back to 1 and only 61 is
  // kept.
  size_t end = max;
  // A continuation byte (10xxxxxx) at the cut belongs to a sequence that began before it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

int CVideoDeviceOperate4Mobile::StartCaptureVideo(IVideoDataSink* sink, const char* uniqueName, int width,
                                                  int height, int fps) {
  CorvaneImpl* facade = Facade();
  const std::string name = uniqueName ? uniqueName : "";
  return facade && facade->OnVideoStartCaptureVideo(sink, name, width, height, fps) ? 0 : -1;
}

// The result runs opposite to StartCaptureVideo's: 1 when the application stopped, 0 when it
// refused or there is no facade.
int CVideoDeviceOperate4Mobile::StopCaptureVideo() {
  CorvaneImpl* facade = Facade();
  return facade && facade->OnVideoStopCaptureVideo() ? 1 : 0;
}

int CVideoDeviceOperate4Mobile::ForceKey(unsigned char bAvc) {
  const int value = bAvc ? 1 : 0;
  if (CorvaneImpl* facade = Facade()) facade->SettingSet("video.hw.encode.forcekey", value);
  return value;
}

unsigned char CVideoDeviceOperate4Mobile::IsHardCodecEnable() {
  CorvaneImpl* facade = Facade();
  int value = 0;
  return facade && facade->SettingQuery("video.hw.encode", value) && value != 0 ? 1 : 0;
}

int CAvDeviceEnum4Mobile::NumberOfCaptureDevices() {
  LOG_INFO("ModuleVideo::CAvDeviceEnum4Mobile::NumberOfCaptureDevices");
  CorvaneImpl* facade = Facade();
  return facade ? facade->OnVideoNumberOfCaptureDevices() : 0;
}

bool CAvDeviceEnum4Mobile::GetDevice(unsigned int index, char* name, char* uniqueName) {
  CorvaneImpl* facade = Facade();
  if (!facade || !name || !uniqueName) return false;
  std::string shortName;
  std::string unique;
  if (!facade->OnVideoGetDevice(static_cast<int>(index), shortName, unique)) return false;
  // The terminating zero needs a byte too: an id of 299 bytes fits, one of 300 does not.
  if (unique.size() >= kNameBuffer) {
    LOG_WARN("ModuleVideo::CAvDeviceEnum4Mobile::GetDevice: camera " << index << " left out, its unique id has "
                                                                     << unique.size() << " bytes");
    return false;
  }
  const std::string cut = CutUtf8(shortName, kNameBuffer - 1);
  memcpy(name, cut.c_str(), cut.size() + 1);
  memcpy(uniqueName, unique.c_str(), unique.size() + 1);
  return true;
}
