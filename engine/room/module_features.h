// The feature records the room builds from the meeting configuration and hands to each module
// as its session is bound (SetFeature). A record lives for the call only. By session type:
//   1 audio AudioFeature, 2 video VideoFeature, 3 documents DocFeature, 4 chat std::string (the
//   emotion-icon text), 6 votes std::list<std::string> (vote template addresses), 7 sharing
//   AsFeature, 8 file transfer FtFeature, 20 media files LodFeature; 5 and 16 get none.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/sdk/config_features.h"

struct AudioFeature {
  uint32_t codec = 0;
};

struct VideoFeature {
  uint16_t maxFps = 0;
  uint16_t maxWidth = 0;
  uint16_t maxHeight = 0;
  uint16_t maxCount = 0;
  uint16_t reserved1 = 0;
  uint8_t reserved2 = 0;
  uint16_t reserved3 = 0;
  uint8_t reserved4 = 0;
  uint8_t autoFpsOff = 0;  // 1 when the configuration turns automatic frame rate off
  uint32_t algorithm = 0;
};

struct DocFeature {
  uint16_t maxCount = 0;
  std::string text;
  uint32_t reserved = 0;
  std::map<std::string, std::string> savedOnServer;  // documents kept on the server: ID to name
};
