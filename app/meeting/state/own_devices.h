// What the local user's own controls show of the local devices, the same at the tool bar's
// items and at the user's own attendee row: a device is open only while the room's record says
// so and the engine has it open, as a reconnect closes both long before the room sends the
// record again; the camera also shows on while the joined room broadcasts it. Main thread only.
#pragma once

#include "app/bridge/yw_engine_user_info.h"

namespace own_devices {

bool microphoneOpen(const YWEngineUserInfo& user);
bool cameraOpen(const YWEngineUserInfo& user);
// cameraOpen, or the room's broadcast of the local video while joined.
bool cameraShownOn(const YWEngineUserInfo& user);

}  // namespace own_devices
