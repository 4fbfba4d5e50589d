// QuietLivedemandSink: an ILivedemandSink that takes every confirmation and message and does
// nothing with them, for tests, benchmarks and fuzz targets that watch only a few; override what
// you watch. Header-only.
#pragma once

#include <string>

#include "engine/media/mediafile/live_demand_interface.h"

namespace corvane_test {

struct QuietLivedemandSink : ILivedemandSink {
  void OnStartLiveOnDemandConfirm(int, const std::string&, DWORD, int, DWORD) override {}
  void OnStopLiveOnDemandConfirm(int, const std::string&, DWORD, DWORD) override {}
  void OnSkipLiveOnDemandConfirm(int, const std::string&, DWORD) override {}
  void OnPauseLiveOnDemandConfirm(int, const std::string&, DWORD, BYTE) override {}
  void OnFileInit(int, const std::string&, DWORD) override {}
  void OnPlayLiveStatus(const std::string&, DWORD) override {}
  int OnSendLiveData(CDataPackage&, WORD) override { return 0; }
};

}  // namespace corvane_test
