// The device list of CreateVOEVoiceDeviceMgr: a view of the shared device catalog, which the
// devices also use, so that the indexes of both agree.
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "engine/outside/voe/device_catalog.h"
#include "engine/outside/voe/voice_engine.h"

namespace voe {

namespace {

// Answers each count or name query from a fresh catalog list, so an index can name another device,
// or none, once devices come or go between two calls. Subscribed sinks go straight to the catalog;
// the set here only remembers them, for the destructor to withdraw.
class CVoiceDeviceMgr final : public IVoiceDeviceMgr {
 public:
  CVoiceDeviceMgr() : m_catalog(CVoeDeviceCatalog::Acquire()) {}
  ~CVoiceDeviceMgr() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The catalog is shared and can outlive this object, so sinks still subscribed are taken out
    // here.
    for (IVoiceDeviceChangeSink* sink : m_sinks) m_catalog->SetChangeSink(sink, nullptr);
  }

  int GetNumOfPlayoutDevices() override { return static_cast<int>(m_catalog->Devices(false).size()); }
  int GetNumOfRecordingDevices() override { return static_cast<int>(m_catalog->Devices(true).size()); }
  int GetRecordingDeviceName(int index, int, char* name, char* uniqueId) override {
    return Name(true, index, name, uniqueId);
  }
  int GetPlayoutDeviceName(int index, char* name, char* uniqueId) override {
    return Name(false, index, name, uniqueId);
  }

  void AddChangeSink(IVoiceDeviceChangeSink* sink) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sinks.insert(sink);
    // The sink is its own key in the catalog, and a null second argument withdraws it. Adding it
    // twice leaves one entry in the set.
    m_catalog->SetChangeSink(sink, sink);
  }
  void RemoveChangeSink(IVoiceDeviceChangeSink* sink) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sinks.erase(sink);
    m_catalog->SetChangeSink(sink, nullptr);
  }

 private:
  int Name(bool capture, int index, char* name, char* uniqueId) {
    std::vector<VoeDeviceInfo> devices = m_catalog->Devices(capture);
    // Checked against the same copy that is read below: with two devices, indexes 0 and 1 pass and
    // 2 gives -1.
    if (index < 0 || index >= static_cast<int>(devices.size())) return -1;
    const VoeDeviceInfo& d = devices[static_cast<size_t>(index)];
    if (name) {
      // strncpy pads with zeros up to 299 bytes and leaves a longer name unterminated, hence the
      // explicit zero at 299. Even a short name needs the full 300-byte buffer.
      strncpy(name, d.name.c_str(), 299);
      name[299] = 0;
    }
    if (uniqueId) {
      strncpy(uniqueId, d.uniqueId.c_str(), 299);
      uniqueId[299] = 0;
    }
    return 0;
  }

  std::shared_ptr<CVoeDeviceCatalog> m_catalog;
  std::mutex m_mutex;
  std::set<IVoiceDeviceChangeSink*> m_sinks;
};

}  // namespace

}  // namespace voe

IVoiceDeviceMgr* CreateVOEVoiceDeviceMgr() {
  const VoeFactoryMakers makers = voe::CurrentFactoryMakers();
  if (makers.createMgr) return makers.createMgr();
  return new voe::CVoiceDeviceMgr();
}

void DestroyVOEVoiceDeviceMgr(void* mgr) {
  if (!mgr) return;
  const VoeFactoryMakers makers = voe::CurrentFactoryMakers();
  if (makers.destroyMgr) return makers.destroyMgr(mgr);
  // The void pointer must hold an IVoiceDeviceMgr pointer, so it goes back to that type first. The
  // delete needs the concrete class, as the interface's destructor is protected and not virtual.
  delete static_cast<voe::CVoiceDeviceMgr*>(static_cast<IVoiceDeviceMgr*>(mgr));
}

namespace {
std::mutex g_makersMutex;
VoeFactoryMakers g_makers;
}  // namespace

void VOESetFactoryMakers(const VoeFactoryMakers& makers) {
  std::lock_guard<std::mutex> guard(g_makersMutex);
  g_makers = makers;
}

VoeFactoryMakers voe::CurrentFactoryMakers() {
  // Returns a copy made under the lock, so the makers run with it released.
  std::lock_guard<std::mutex> guard(g_makersMutex);
  return g_makers;
}

int VOEAddDeviceChangeSink(IVoiceDeviceMgr* mgr, IVoiceDeviceChangeSink* sink) {
  // Null for a null list or one from another maker, which then gets -1.
  voe::CVoiceDeviceMgr* own = dynamic_cast<voe::CVoiceDeviceMgr*>(mgr);
  if (!own || !sink) return -1;
  own->AddChangeSink(sink);
  return 0;
}

int VOERemoveDeviceChangeSink(IVoiceDeviceMgr* mgr, IVoiceDeviceChangeSink* sink) {
  voe::CVoiceDeviceMgr* own = dynamic_cast<voe::CVoiceDeviceMgr*>(mgr);
  if (!own || !sink) return -1;
  own->RemoveChangeSink(sink);
  return 0;
}
