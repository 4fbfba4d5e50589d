// CUcDeviceManager: the list of the devices of one kind (0 camera, 1 microphone, 2 speaker,
// 3 image), filled from the kind's enumerator, compared with a fresh enumeration on
// RefreshDevices and told of hot-plug changes through OnDeviceChanged; every device that comes
// or goes is reported to the sink, which makes and frees the records. Devices are told apart by
// their unique id; at most one is active. The list lock guards every change and lookup; the
// sink is never called with it held. Init, RefreshDevices, DeInit and lookups run on the owning
// engine's thread, OnDeviceChanged on the enumerator's.
#pragma once

#include <list>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/media/kernel/av_device_enum.h"
#include "engine/media/kernel/video_types.h"

enum { AV_DEVICE_TYPE_INVALIDTYPE = 4 };

class CUcDeviceManager;

class IDevice {
 public:
  virtual const std::string& Name() = 0;
  virtual BYTE Type() = 0;
  virtual BYTE IsActived() = 0;
  virtual int SetActive() = 0;
  virtual void GetOutputList(std::list<VideoCaptureParam>& list) = 0;
  virtual int SetImagePath(std::string) { return 0; }
  virtual int SaveImage() { return 0; }
  virtual void SetCaptureParam(const VideoCaptureParam& param) = 0;
  virtual ~IDevice() = default;
};

class CDevice : public IDevice {
 public:
  CDevice() = default;
  ~CDevice() override;

  void SetDeviceName(const char* name, const char* uniqueId);
  const std::string& Name() override { return m_strName; }
  BYTE IsActived() override { return m_bActive; }
  int SetActive() override;
  void SetValid(unsigned char valid) { m_bValid = valid; }
  BYTE IsValid() const { return m_bValid; }
  void GetOutputList(std::list<VideoCaptureParam>& list) override { list.clear(); }
  void SetCaptureParam(const VideoCaptureParam& param) override;

  const char* UniqueName() const { return m_szUniqueName; }
  const VideoCaptureParam& CaptureParam() const { return m_captureParam; }
  BYTE CaptureParamChanged() const { return m_bParamChanged; }
  void SetOwner(CUcDeviceManager* owner) { m_pOwner = owner; }
  void ClearActive() { m_bActive = 0; }

 private:
  BYTE m_bActive = 0;
  BYTE m_bValid = 1;
  VideoCaptureParam m_captureParam;
  char m_szName[300] = {};
  char m_szUniqueName[300] = {};
  std::string m_strName;
  std::list<VideoCaptureParam> m_outputList;
  CUcDeviceManager* m_pOwner = nullptr;
  BYTE m_bParamChanged = 0;
};

class CUcDeviceManagerSink {
 public:
  virtual void OnDeviceAdd(CDevice* device, int count) = 0;
  // The record is valid during the call and freed right after.
  virtual void OnDeviceRemove(CDevice* device, int count) = 0;
  virtual CDevice* CreateDevice(unsigned char kind) = 0;
  virtual void DeleteDevice(CDevice* device) = 0;
  virtual void OnDeviceCaptureChange(CDevice*) {}

 protected:
  ~CUcDeviceManagerSink() = default;
};

// Holds the kind's enumerator; the enumerator outlives it unless DesotryEnum is called.
class CEnumProxy : public IAvDeviceEnum {
 public:
  explicit CEnumProxy(IAvDeviceEnum* e) : m_pEnum(e) {}
  int NumberOfCaptureDevices() override { return m_pEnum ? m_pEnum->NumberOfCaptureDevices() : 0; }
  bool GetDevice(unsigned int index, char* name, char* uniqueName) override {
    return m_pEnum && m_pEnum->GetDevice(index, name, uniqueName);
  }
  void DesotryEnum() {
    delete m_pEnum;
    m_pEnum = nullptr;
  }
  IAvDeviceEnum* Enum() const { return m_pEnum; }

 private:
  IAvDeviceEnum* m_pEnum = nullptr;
};

class CUcDeviceManager : public IDeviceNotify {
 public:
  CUcDeviceManager(BYTE deviceType, CUcDeviceManagerSink* pSink);
  virtual ~CUcDeviceManager();
  CUcDeviceManager(const CUcDeviceManager&) = delete;
  CUcDeviceManager& operator=(const CUcDeviceManager&) = delete;

  bool Init();
  bool DeInit();
  void RefreshDevices();

  int OnDeviceChanged(const char* name, const char* uniqueName, BYTE mode, int count) override;
  virtual int DeviceCount();
  virtual CDevice* ActiveDevice();
  virtual CDevice* Device(int index);
  virtual CDevice* Device(const char* uniqueName);
  virtual CDevice* NextValidDevice(CDevice* device);
  virtual int DeviceIndex(CDevice* device);
  virtual bool RemoveDevice(const char* uniqueName);
  virtual void ClearActiveDevice();
  virtual void DeviceParamChange(CDevice* device);
  virtual void DestoryIEum();

 protected:
  CDevice* FindLocked(const char* uniqueName);

  CUcDeviceManagerSink* m_pSink = nullptr;
  BYTE m_bInit = 0;
  BYTE m_deviceType = 0;
  CEnumProxy* m_pEnumProxy = nullptr;
  CMutexWrapper m_listLock;
  std::list<CDevice*> m_listDevice;
};
