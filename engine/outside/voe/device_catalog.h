// CVoeDeviceCatalog: the microphones and speakers of one backend, shared by every device and
// device list made while it lives, so that their indexes agree. The null and file backends
// list one of each; PulseAudio lists its sources (monitors hidden) and sinks, and a thread of
// the catalog's own lists them again after each hot-plug event and tells the change sinks what
// came and went. Any thread; change sinks are called on the catalog's thread without its
// device lock held.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/voe/pulse_context.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/outside/voe/voice_engine.h"

namespace voe {

class CVoeDeviceCatalog {
 public:
  // The catalog of the backend the settings in force resolve to.
  static std::shared_ptr<CVoeDeviceCatalog> Acquire();
  ~CVoeDeviceCatalog();
  CVoeDeviceCatalog(const CVoeDeviceCatalog&) = delete;
  CVoeDeviceCatalog& operator=(const CVoeDeviceCatalog&) = delete;

  Backend GetBackend() const { return m_backend; }
  const VoeSettings& Settings() const { return m_settings; }
  std::vector<VoeDeviceInfo> Devices(bool capture) const;
  // The device with that unique id, else the one at index; false when neither names one.
  bool Find(bool capture, int index, const char* uniqueId, VoeDeviceInfo& out) const;

  // One sink per key (null removes it); returns once no call to a removed sink runs.
  // A sink must not change the sinks from inside its call.
  void SetChangeSink(const void* key, IVoiceDeviceChangeSink* sink);

  // For tests: lists again now and reports the differences, as after a hot-plug event.
  void Refresh();

 private:
  CVoeDeviceCatalog(Backend backend, const VoeSettings& settings);
  void Watch();

  Backend m_backend;
  VoeSettings m_settings;
  std::unique_ptr<CPulseConnection> m_pulse;

  mutable std::mutex m_devicesMutex;
  std::vector<VoeDeviceInfo> m_sources;
  std::vector<VoeDeviceInfo> m_sinks;

  std::mutex m_sinksMutex;  // held while change sinks are called
  std::map<const void*, IVoiceDeviceChangeSink*> m_changeSinks;

  std::mutex m_watchMutex;
  std::condition_variable m_watchCond;
  bool m_dirty = false;
  bool m_quit = false;
  std::thread m_watcher;
  std::mutex m_refreshMutex;  // one listing and report at a time
};

}  // namespace voe
