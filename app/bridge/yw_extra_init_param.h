// YWExtraInitParam: the meeting options that the meeting entry fills and the bridge hands to
// the engine (QVMeetingManager::connectExtraInitParam). A plain value.
#pragma once

#include <cstdint>

struct YWExtraInitParam {
  bool enablePhoneSupport = false;
  bool autoRecordOnServer = false;
  int32_t videoMaxWidth = 0;
  int32_t videoMaxHeight = 0;
  int32_t videoMaxFps = 0;
  bool videoAutoFps = false;
  int32_t fileshareMaxFileQuantity = 0;
  int32_t fileshareMaxSizePerFile = 0;
};
