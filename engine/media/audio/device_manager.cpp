#include "engine/media/audio/device_manager.h"

#include <cstring>
#include <vector>

#include "engine/base/log_wrapper.h"

namespace {
void CopyText(char* target, const char* text) {
  strncpy(target, text ? text : "", 299);
  target[299] = 0;
}
}  // namespace

CDevice::~CDevice() {
  m_outputList.clear();
  LOG_THIS_INFO("CDevice::~CDevice() m_szName=" << m_szName);
}

void CDevice::SetDeviceName(const char* name, const char* uniqueId) {
  CopyText(m_szName, name);
  CopyText(m_szUniqueName, uniqueId);
  m_strName = m_szName;
}

int CDevice::SetActive() {
  if (m_pOwner) m_pOwner->ClearActiveDevice();
  m_bActive = 1;
  return 1;
}

void CDevice::SetCaptureParam(const VideoCaptureParam& param) {
  LOG_THIS_INFO("CDevice::SetCaptureParam width=" << m_captureParam.Width
                                                  << ",m_CaptureParam.Height=" << m_captureParam.Height);
  m_bParamChanged = (param.Fps != m_captureParam.Fps || param.Width != m_captureParam.Width ||
                     param.Height != m_captureParam.Height)
                        ? 1
                        : 0;
  m_captureParam = param;
  if (m_bActive && m_pOwner) m_pOwner->DeviceParamChange(this);
}

CUcDeviceManager::CUcDeviceManager(BYTE deviceType, CUcDeviceManagerSink* pSink)
    : m_pSink(pSink), m_deviceType(deviceType) {
  UC_ASSERT(deviceType < AV_DEVICE_TYPE_INVALIDTYPE && pSink);
  m_pEnumProxy = new CEnumProxy(IAvDeviceEnum::CreateEnum(deviceType, this));
  LOG_THIS_INFO("CUcDeviceManager::CUcDeviceManager, deviceType=" << static_cast<int>(deviceType));
}

CUcDeviceManager::~CUcDeviceManager() {
  LOG_THIS_INFO("CUcDeviceManager::~CUcDeviceManager");
  DeInit();
  IAvDeviceEnum* e = m_pEnumProxy->Enum();
  delete m_pEnumProxy;
  m_pEnumProxy = nullptr;
  LOG_THIS_INFO("CUcDeviceManager::~CUcDeviceManager, pEnum=" << static_cast<void*>(e)
                                                               << ",m_deviceType=" << static_cast<int>(m_deviceType));
  if (e && m_deviceType != 0) IAvDeviceEnum::DeleteEnum(e, m_deviceType);
}

bool CUcDeviceManager::Init() {
  LOG_THIS_INFO("CUcDeviceManager::Init()");
  if (m_bInit) return true;
  int count = m_pEnumProxy->NumberOfCaptureDevices();
  for (int i = 0; i < count; ++i) {
    if (!m_pSink) break;
    CDevice* device = m_pSink->CreateDevice(m_deviceType);
    UC_ASSERT(device);
    if (!device) continue;
    char name[300] = {};
    char id[300] = {};
    // An index the enumerator cannot name is left out; the next ones may still be there.
    if (!m_pEnumProxy->GetDevice(static_cast<unsigned>(i), name, id)) {
      m_pSink->DeleteDevice(device);
      continue;
    }
    name[299] = id[299] = 0;
    device->SetOwner(this);
    LOG_THIS_INFO("device type=" << static_cast<int>(m_deviceType) << ",device " << i << " : name:" << name
                                 << ",guid:" << id);
    device->SetDeviceName(name, id);
    CLockObjT<CMutexWrapper> guard(m_listLock);
    m_listDevice.push_back(device);
  }
  m_bInit = 1;
  return true;
}

bool CUcDeviceManager::DeInit() {
  LOG_THIS_INFO("CUcDeviceManager::DeInit()");
  std::list<CDevice*> taken;
  {
    CLockObjT<CMutexWrapper> guard(m_listLock);
    taken.swap(m_listDevice);
  }
  for (CDevice* device : taken)
    if (m_pSink) m_pSink->DeleteDevice(device);
  m_bInit = 0;
  return true;
}

CDevice* CUcDeviceManager::FindLocked(const char* uniqueName) {
  if (!uniqueName) return nullptr;
  for (CDevice* device : m_listDevice)
    if (strcmp(device->UniqueName(), uniqueName) == 0) return device;
  return nullptr;
}

void CUcDeviceManager::RefreshDevices() {
  LOG_THIS_INFO("CUcDeviceManager::RefreshDevices()");
  if (!m_bInit || !m_pSink) return;
  std::vector<CDevice*> fresh;
  int count = m_pEnumProxy->NumberOfCaptureDevices();
  for (int i = 0; i < count; ++i) {
    CDevice* device = m_pSink->CreateDevice(m_deviceType);
    UC_ASSERT(device);
    if (!device) continue;
    char name[300] = {};
    char id[300] = {};
    if (m_pEnumProxy->GetDevice(static_cast<unsigned>(i), name, id)) {
      name[299] = id[299] = 0;
      device->SetDeviceName(name, id);
      fresh.push_back(device);
    } else {
      m_pSink->DeleteDevice(device);
    }
  }
  const int collected = static_cast<int>(fresh.size());
  std::vector<CDevice*> duplicates;
  for (CDevice* device : fresh) {
    bool listed;
    {
      CLockObjT<CMutexWrapper> guard(m_listLock);
      listed = FindLocked(device->UniqueName()) != nullptr;
      if (!listed) {
        device->SetOwner(this);
        m_listDevice.push_back(device);
      }
    }
    if (listed)
      duplicates.push_back(device);
    else
      m_pSink->OnDeviceAdd(device, collected);
  }
  std::vector<CDevice*> gone;
  {
    CLockObjT<CMutexWrapper> guard(m_listLock);
    for (auto it = m_listDevice.begin(); it != m_listDevice.end();) {
      bool present = false;
      for (CDevice* f : fresh)
        if (strcmp(f->UniqueName(), (*it)->UniqueName()) == 0) present = true;
      if (present) {
        ++it;
      } else {
        gone.push_back(*it);
        it = m_listDevice.erase(it);
      }
    }
  }
  for (CDevice* device : gone) {
    m_pSink->OnDeviceRemove(device, collected);
    m_pSink->DeleteDevice(device);
  }
  for (CDevice* device : duplicates) m_pSink->DeleteDevice(device);
}

int CUcDeviceManager::OnDeviceChanged(const char* name, const char* uniqueName, BYTE mode, int count) {
  LOG_THIS_INFO("CUcDeviceManager::OnDeviceChanged ChangeMode=" << static_cast<int>(mode)
                                                                 << " devicename=" << (name ? name : ""));
  if (!m_pSink || !uniqueName) return 0;
  CDevice* listed;
  {
    CLockObjT<CMutexWrapper> guard(m_listLock);
    listed = FindLocked(uniqueName);
  }
  if (mode == 1) {
    if (listed) {
      m_pSink->OnDeviceRemove(listed, count);
      RemoveDevice(uniqueName);
    }
    return 0;
  }
  if (listed) return 0;
  CDevice* device = m_pSink->CreateDevice(m_deviceType);
  UC_ASSERT(device);
  if (!device) return 0;
  device->SetOwner(this);
  device->SetDeviceName(name, uniqueName);
  {
    CLockObjT<CMutexWrapper> guard(m_listLock);
    m_listDevice.push_back(device);
  }
  m_pSink->OnDeviceAdd(device, count);
  return 0;
}

int CUcDeviceManager::DeviceCount() {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  LOG_THIS_INFO("CUcDeviceManager::DeviceCount(), m_listDevice.size()=" << m_listDevice.size());
  return static_cast<int>(m_listDevice.size());
}

CDevice* CUcDeviceManager::ActiveDevice() {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  for (CDevice* device : m_listDevice)
    if (device->IsActived()) return device;
  return nullptr;
}

CDevice* CUcDeviceManager::Device(int index) {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  if (index < 0) return nullptr;
  for (CDevice* device : m_listDevice)
    if (index-- == 0) return device;
  return nullptr;
}

CDevice* CUcDeviceManager::Device(const char* uniqueName) {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  return FindLocked(uniqueName);
}

CDevice* CUcDeviceManager::NextValidDevice(CDevice* device) {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  auto it = m_listDevice.begin();
  if (device) {
    while (it != m_listDevice.end() && *it != device) ++it;
    if (it == m_listDevice.end()) return nullptr;
    ++it;
  }
  for (; it != m_listDevice.end(); ++it)
    if ((*it)->IsValid()) return *it;
  return nullptr;
}

int CUcDeviceManager::DeviceIndex(CDevice* device) {
  CLockObjT<CMutexWrapper> guard(m_listLock);
  if (!device) return -1;
  int index = 0;
  for (CDevice* d : m_listDevice) {
    if (d == device) return index;
    ++index;
  }
  return -1;
}

bool CUcDeviceManager::RemoveDevice(const char* uniqueName) {
  LOG_THIS_INFO("CUcDeviceManager::RemoveDevice szUniqueName=" << (uniqueName ? uniqueName : ""));
  CDevice* found = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_listLock);
    found = FindLocked(uniqueName);
    if (found) m_listDevice.remove(found);
  }
  delete found;
  return true;
}

void CUcDeviceManager::ClearActiveDevice() {
  LOG_THIS_INFO("CUcDeviceManager::ClearActiveDevice()");
  CLockObjT<CMutexWrapper> guard(m_listLock);
  for (CDevice* device : m_listDevice) device->ClearActive();
}

void CUcDeviceManager::DeviceParamChange(CDevice* device) {
  if (device && m_pSink) m_pSink->OnDeviceCaptureChange(device);
}

void CUcDeviceManager::DestoryIEum() {
  if (m_pEnumProxy) m_pEnumProxy->DesotryEnum();
}
