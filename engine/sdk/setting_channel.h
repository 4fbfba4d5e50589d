// ISettingChannel: the key-value channel between the engine and the application. The facade
// implements it over IRoomEvent (reports go to OnSettingSet, queries to OnSettingQuery); the
// launch reader and the configuration report through it. Engine main thread only.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class ISettingChannel {
 public:
  virtual void SettingSet(const std::string& key, int value) = 0;
  virtual void SettingSet(const std::string& key, const std::string& value) = 0;
  // 0 and value untouched when nobody answers.
  virtual int SettingQuery(const std::string& key, int& value) = 0;
  // Nonzero when the application knew the key and filled value.
  virtual BOOL SettingQuery(const std::string& key, std::string& value) = 0;

 protected:
  ~ISettingChannel() = default;
};

// The channel the engine's parts report through: the facade while it exists (it registers
// itself), else null and the reports are dropped. Engine main thread only.
ISettingChannel* CurrentSettingChannel();
void SetCurrentSettingChannel(ISettingChannel* channel);
