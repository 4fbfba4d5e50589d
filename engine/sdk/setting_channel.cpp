#include "engine/sdk/setting_channel.h"

namespace {
ISettingChannel* g_channel = nullptr;
}

ISettingChannel* CurrentSettingChannel() {
  return g_channel;
}

void SetCurrentSettingChannel(ISettingChannel* channel) {
  g_channel = channel;
}
