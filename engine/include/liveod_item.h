// LiveodItem: one media item, handed to the application by pointer; the media module owns it
// and the pointer is valid until the module's list changes.
#pragma once

#include <string>

#include "corvane_types.h"

struct LiveodItem {
  LiveodItem() = default;
  LiveodItem(const std::string& itemName, const std::string& itemId, int itemType)
      : type(itemType), id(itemId), name(itemName) {}

  int type = 0;  // 1 local file, 2 server item, 3 relay item
  std::string id;
  std::string name;
  int playTimes = 1;  // -1 without end
  DWORD totalTime = 0;
  DWORD currentTime = 0;
};
