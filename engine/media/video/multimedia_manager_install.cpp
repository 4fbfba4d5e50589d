// Device enumerators of every kind come through the multimedia manager: cameras from its video
// engine (the video module's enumerator), microphones (1) and speakers (2) from its audio
// engine, which has them once its Init has made its device list.
#include "engine/media/video/multimedia_manager.h"

namespace {

IAvDeviceEnum* CreateDeviceEnum(unsigned char kind, IDeviceNotify* notify) {
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  if (kind == 1 || kind == 2) {
    CUcAudioEngine* engine = manager->AudioEngine();
    return engine ? engine->CreateAudioEnum(kind, notify) : nullptr;
  }
  if (kind != 0) return nullptr;
  CUcVideoEngine* engine = manager->VideoEngine();
  return engine ? engine->CreateVideoEnum(notify) : nullptr;
}

void DeleteDeviceEnum(IAvDeviceEnum* e, unsigned char kind) {
  // An enumerator belongs to an engine of the manager; without one there is nothing to give it to.
  if (!CUcMultimediaManager::Exists()) return;
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  if (kind == 1 || kind == 2) {
    if (CUcAudioEngine* engine = manager->AudioEngine()) engine->DeleteAudioEnum(e);
    return;
  }
  if (kind != 0) return;
  if (CUcVideoEngine* engine = manager->VideoEngine()) engine->DeleteVideoEnum(e);
}

const bool g_installed = [] {
  IAvDeviceEnum::Makers makers;
  makers.create = &CreateDeviceEnum;
  makers.destroy = &DeleteDeviceEnum;
  IAvDeviceEnum::SetMakers(makers);
  return true;
}();

}  // namespace
