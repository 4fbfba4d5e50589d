#include "engine/outside/voe/device_catalog.h"

#include <cstring>

#include "engine/base/log_wrapper.h"

namespace voe {

namespace {

std::mutex& CatalogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<CVoeDeviceCatalog>& CurrentCatalog() {
  static std::weak_ptr<CVoeDeviceCatalog> catalog;
  return catalog;
}

bool Listed(const std::vector<VoeDeviceInfo>& list, const std::string& id) {
  for (const VoeDeviceInfo& d : list)
    if (d.uniqueId == id) return true;
  return false;
}

}  // namespace

std::shared_ptr<CVoeDeviceCatalog> CVoeDeviceCatalog::Acquire() {
  VoeSettings settings = GetVoeSettings();
  std::lock_guard<std::mutex> guard(CatalogMutex());
  std::shared_ptr<CVoeDeviceCatalog> current = CurrentCatalog().lock();
  // The same backend keeps its catalog; files and tones are read by each device itself.
  if (current && settings.backend != Backend::kAuto && current->m_backend == settings.backend &&
      current->m_settings.pulseServer == settings.pulseServer) {
    return current;
  }
  Backend backend = ResolveBackend(settings);
  if (current && current->m_backend == backend && current->m_settings.pulseServer == settings.pulseServer)
    return current;
  std::shared_ptr<CVoeDeviceCatalog> made(new CVoeDeviceCatalog(backend, settings));
  CurrentCatalog() = made;
  return made;
}

CVoeDeviceCatalog::CVoeDeviceCatalog(Backend backend, const VoeSettings& settings)
    : m_backend(backend), m_settings(settings) {
  if (backend == Backend::kPulse) {
    m_pulse = std::make_unique<CPulseConnection>();
    if (m_pulse->Connect(settings.pulseServer, settings.appName, 3000)) {
      m_sources = m_pulse->List(true);
      m_sinks = m_pulse->List(false);
      m_watcher = std::thread([this] { Watch(); });
      m_pulse->Subscribe([this] {
        {
          std::lock_guard<std::mutex> guard(m_watchMutex);
          m_dirty = true;
        }
        m_watchCond.notify_all();
      });
    } else {
      LOG_ERROR("voe: no PulseAudio server answers; no devices");
    }
  } else if (backend == Backend::kFile) {
    m_sources.push_back({"File microphone", "file-capture"});
    m_sinks.push_back({"File speaker", "file-playout"});
  } else {
    m_sources.push_back({"Null microphone", "null-capture"});
    m_sinks.push_back({"Null speaker", "null-playout"});
  }
  LOG_INFO("voe: device catalog on the " << BackendName(backend) << " backend, " << m_sources.size()
                                         << " microphones, " << m_sinks.size() << " speakers");
}

CVoeDeviceCatalog::~CVoeDeviceCatalog() {
  {
    std::lock_guard<std::mutex> guard(m_watchMutex);
    m_quit = true;
  }
  m_watchCond.notify_all();
  if (m_watcher.joinable()) m_watcher.join();
  m_pulse.reset();
}

std::vector<VoeDeviceInfo> CVoeDeviceCatalog::Devices(bool capture) const {
  std::lock_guard<std::mutex> guard(m_devicesMutex);
  return capture ? m_sources : m_sinks;
}

bool CVoeDeviceCatalog::Find(bool capture, int index, const char* uniqueId, VoeDeviceInfo& out) const {
  std::lock_guard<std::mutex> guard(m_devicesMutex);
  const std::vector<VoeDeviceInfo>& list = capture ? m_sources : m_sinks;
  if (uniqueId && *uniqueId) {
    for (const VoeDeviceInfo& d : list) {
      if (d.uniqueId == uniqueId) {
        out = d;
        return true;
      }
    }
  }
  if (index >= 0 && index < static_cast<int>(list.size())) {
    out = list[static_cast<size_t>(index)];
    return true;
  }
  return false;
}

void CVoeDeviceCatalog::SetChangeSink(const void* key, IVoiceDeviceChangeSink* sink) {
  std::lock_guard<std::mutex> guard(m_sinksMutex);
  if (sink)
    m_changeSinks[key] = sink;
  else
    m_changeSinks.erase(key);
}

void CVoeDeviceCatalog::Watch() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(m_watchMutex);
      m_watchCond.wait(guard, [this] { return m_dirty || m_quit; });
      if (m_quit) return;
      m_dirty = false;
    }
    Refresh();
  }
}

void CVoeDeviceCatalog::Refresh() {
  if (!m_pulse) return;
  std::lock_guard<std::mutex> one(m_refreshMutex);
  std::vector<VoeDeviceInfo> sources = m_pulse->List(true);
  std::vector<VoeDeviceInfo> sinks = m_pulse->List(false);
  std::vector<VoeDeviceInfo> oldSources, oldSinks;
  {
    std::lock_guard<std::mutex> guard(m_devicesMutex);
    oldSources.swap(m_sources);
    oldSinks.swap(m_sinks);
    m_sources = sources;
    m_sinks = sinks;
  }
  std::lock_guard<std::mutex> guard(m_sinksMutex);
  for (int side = 0; side < 2; ++side) {
    bool capture = side == 0;
    const std::vector<VoeDeviceInfo>& now = capture ? sources : sinks;
    const std::vector<VoeDeviceInfo>& before = capture ? oldSources : oldSinks;
    int count = static_cast<int>(now.size());
    for (const VoeDeviceInfo& d : now) {
      if (Listed(before, d.uniqueId)) continue;
      LOG_INFO("voe: device added: " << d.uniqueId);
      for (auto& entry : m_changeSinks)
        entry.second->OnVoiceDeviceChanged(capture, d.name.c_str(), d.uniqueId.c_str(), false, count);
    }
    for (const VoeDeviceInfo& d : before) {
      if (Listed(now, d.uniqueId)) continue;
      LOG_INFO("voe: device removed: " << d.uniqueId);
      for (auto& entry : m_changeSinks)
        entry.second->OnVoiceDeviceChanged(capture, d.name.c_str(), d.uniqueId.c_str(), true, count);
    }
  }
}

}  // namespace voe
