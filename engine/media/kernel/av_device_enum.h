// IAvDeviceEnum: a device enumerator (cameras, microphones, speakers), and IDeviceNotify, where
// an enumerator reports devices that come and go. CreateEnum reaches the engines' makers
// through a hook that the multimedia manager installs; without one it gives null (no devices).
#pragma once

#include "engine/base/engine_types.h"

class IDeviceNotify {
 public:
  // mode 1: removed; any other: added. count: the devices the enumerator now knows.
  virtual int OnDeviceChanged(const char* name, const char* uniqueName, BYTE mode, int count) = 0;

 protected:
  ~IDeviceNotify() = default;
};

class IAvDeviceEnum {
 public:
  virtual ~IAvDeviceEnum() = default;
  virtual int NumberOfCaptureDevices() = 0;
  // Writes the name and unique id of the device at index into two buffers of 300 bytes.
  virtual bool GetDevice(unsigned int index, char* name, char* uniqueName) = 0;

  // Kinds 1 and 2 from the audio engine, 0 from the video engine, null for the others.
  static IAvDeviceEnum* CreateEnum(unsigned char kind, IDeviceNotify* notify);
  static void DeleteEnum(IAvDeviceEnum* e, unsigned char kind);

  // The makers, installed by the multimedia manager (and by tests); null: no enumerators.
  struct Makers {
    IAvDeviceEnum* (*create)(unsigned char kind, IDeviceNotify* notify) = nullptr;
    void (*destroy)(IAvDeviceEnum* e, unsigned char kind) = nullptr;
  };
  static void SetMakers(const Makers& makers);
};
