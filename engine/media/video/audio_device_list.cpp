// list_audio_devices: the microphones and speakers for the application's menus. While the audio
// engine runs its own lists answer, so that the mark is the device it really uses; before that
// the sound backend's list answers, in the same order the engine will take it.
#include <cstring>
#include <memory>

#include "engine/base/export.h"
#include "engine/include/corvane.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/outside/voe/voice_engine.h"

namespace {

constexpr int kMicrophones = 1;
constexpr int kSpeakers = 2;

// The null backend's devices stand in where there is no sound device at all: nothing to offer.
bool Offered(const char* uniqueId) {
  return uniqueId == nullptr || std::strncmp(uniqueId, "null-", 5) != 0;
}

CUcAudioEngine* RunningAudioEngine() {
  if (!CUcMultimediaManager::Exists()) return nullptr;
  CUcAudioEngine* engine = CUcMultimediaManager::Instance()->AudioEngine();
  return engine != nullptr && engine->Initialized() ? engine : nullptr;
}

int FromEngine(CUcAudioEngine& engine, int kind, CorvaneAudioDeviceFn each, void* context) {
  const int count = engine.DeviceCount(static_cast<BYTE>(kind));
  int listed = 0;
  for (int i = 0; i < count; ++i) {
    CDevice* device = engine.Device(static_cast<BYTE>(kind), i);
    if (device == nullptr || !Offered(device->UniqueName())) continue;
    // The active device is the one the engine opens, and keeps while it runs.
    each(context, device->Name().c_str(), device->UniqueName(), device->IsActived() != 0 ? 1 : 0);
    ++listed;
  }
  return listed;
}

int FromBackend(int kind, CorvaneAudioDeviceFn each, void* context) {
  std::unique_ptr<IVoiceDeviceMgr, void (*)(void*)> list(CreateVOEVoiceDeviceMgr(), &DestroyVOEVoiceDeviceMgr);
  if (!list) return 0;
  const int count = kind == kMicrophones ? list->GetNumOfRecordingDevices() : list->GetNumOfPlayoutDevices();
  int listed = 0;
  for (int i = 0; i < count; ++i) {
    char name[300] = {};
    char id[300] = {};
    const int found = kind == kMicrophones ? list->GetRecordingDeviceName(i, 2, name, id)
                                           : list->GetPlayoutDeviceName(i, name, id);
    if (found != 0 || !Offered(id)) continue;  // gone since the count, or no device
    each(context, name, id, listed == 0 ? 1 : 0);
    ++listed;
  }
  return listed;
}

}  // namespace

extern "C" CORVANE_EXPORT int list_audio_devices(int kind, CorvaneAudioDeviceFn each, void* context) {
  if ((kind != kMicrophones && kind != kSpeakers) || each == nullptr) return -1;
  if (CUcAudioEngine* engine = RunningAudioEngine()) return FromEngine(*engine, kind, each, context);
  return FromBackend(kind, each, context);
}
