// The device side of the audio engine: CAudioDeviceEnum, the microphone (kind 1) or speaker
// (kind 2) enumerator over the voice-engine layer's device list; CAudioDevice, the record of
// one audio device; and the receivers the device tests report to.
//
// Hot-plug: the enumerator subscribes to the device list's changes and posts each one of its
// kind to the engine thread that made it (the thread that drives the audio engine), where it
// reaches the IDeviceNotify it was given (the device manager). A notice still on its way when
// the enumerator is deleted is dropped there.
#pragma once

#include <atomic>
#include <memory>

#include "engine/media/audio/device_manager.h"
#include "engine/outside/voe/voice_engine.h"
#include "engine/media/kernel/av_device_enum.h"

class CThreadWrapper;

class CWaveLevelIndication {
 public:
  virtual void OnMicLevelIndication(WORD level) = 0;
  virtual void OnSpeakerLevelIndication(WORD level) = 0;

 protected:
  ~CWaveLevelIndication() = default;
};

class CAudioTestDevEvent {
 public:
  virtual void OnTestMicStop() = 0;

 protected:
  ~CAudioTestDevEvent() = default;
};

class CAudioDevice : public CDevice {
 public:
  explicit CAudioDevice(BYTE kind) : m_kind(kind) {}
  BYTE Type() override { return m_kind; }

 private:
  BYTE m_kind;
};

class CAudioDeviceEnum : public IAvDeviceEnum, public IVoiceDeviceChangeSink {
 public:
  // The engine thread. The device list is not owned and must outlive the enumerator.
  CAudioDeviceEnum(IDeviceNotify* notify, int kind, IVoiceDeviceMgr* mgr);
  ~CAudioDeviceEnum() override;
  CAudioDeviceEnum(const CAudioDeviceEnum&) = delete;
  CAudioDeviceEnum& operator=(const CAudioDeviceEnum&) = delete;

  // The engine thread: the engine replaced its device list (null while it has none).
  void SetDeviceMgr(IVoiceDeviceMgr* mgr);

  int NumberOfCaptureDevices() override;
  bool GetDevice(unsigned int index, char* name, char* uniqueName) override;

  // The device list's thread.
  void OnVoiceDeviceChanged(bool capture, const char* name, const char* uniqueId, bool removed, int count) override;

  struct Shared {
    IDeviceNotify* notify = nullptr;
    std::atomic<bool> alive{true};
  };

 private:
  int m_nKind;
  IVoiceDeviceMgr* m_pMgr;
  CThreadWrapper* m_pThread = nullptr;
  std::shared_ptr<Shared> m_shared;
};
