// ExtraInitParam: the application's overrides of the meeting configuration, handed to
// IRoutine::SetExtraInitParam. Both deliverables lay it out with natural alignment, 28 bytes; the
// engine copies exactly those bytes and the caller keeps its own record.
#pragma once

#include <cstddef>

#include "corvane_types.h"

struct ExtraInitParam {
  BOOL enablePhoneSupport = 0;  // telephone meeting, when the configuration has "telmeeting"
  BOOL autoRecordOnServer = 0;  // record on the server automatically
  int videoMaxWidth = 0;        // largest capture width
  int videoMaxHeight = 0;       // largest capture height
  int videoMaxFps = 0;          // largest capture frame rate
  BOOL videoAutoFps = 0;        // automatic frame-rate adaptation
  int fileshareMaxFileQuantity = 0;
  int fileshareMaxSizePerFile = 0;
};

static_assert(sizeof(ExtraInitParam) == 28, "ExtraInitParam is a 28-byte record");
static_assert(offsetof(ExtraInitParam, videoMaxWidth) == 4 && offsetof(ExtraInitParam, videoAutoFps) == 16 &&
                  offsetof(ExtraInitParam, fileshareMaxFileQuantity) == 20,
              "ExtraInitParam keeps its field offsets");
