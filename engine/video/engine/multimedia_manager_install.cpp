// Device enumerators of every kind come through the multimedia manager: cameras from its video
// engine (the video module's enumerator); microphones and speakers would come from its audio
// engine, which this build does not have, so their lists stay empty.
#include "engine/video/engine/multimedia_manager.h"

namespace {

IAvDeviceEnum* CreateDeviceEnum(unsigned char kind, IDeviceNotify* notify) {
  if (kind != 0) return nullptr;
  CUcVideoEngine* engine = CUcMultimediaManager::Instance()->VideoEngine();
  return engine ? engine->CreateVideoEnum(notify) : nullptr;
}

void DeleteDeviceEnum(IAvDeviceEnum* e, unsigned char kind) {
  if (kind != 0) return;
  if (CUcVideoEngine* engine = CUcMultimediaManager::Instance()->VideoEngine()) engine->DeleteVideoEnum(e);
}

const bool g_installed = [] {
  IAvDeviceEnum::Makers makers;
  makers.create = &CreateDeviceEnum;
  makers.destroy = &DeleteDeviceEnum;
  IAvDeviceEnum::SetMakers(makers);
  return true;
}();

}  // namespace
