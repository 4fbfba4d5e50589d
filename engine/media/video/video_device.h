// The video engine's device records. CVideoDevice is a camera; CImageDevice a still image that
// stands in for one, named to the capture source by "##IMAGE : " and its file's path.
// CUcVideoDeviceManager is the camera device manager with two image devices beside the
// cameras: the preview image (the one being chosen) and the committed image (the chosen one),
// which counts as active while the preview's active flag is set. All on the engine's thread.
#pragma once

#include <string>

#include "engine/media/audio/device_manager.h"

class CUcVideoEngine;
class CUcVideoDeviceManager;

class CVideoDevice : public CDevice {
 public:
  explicit CVideoDevice(CUcVideoEngine* engine) : m_pEngine(engine) {}
  BYTE Type() override { return 0; }
  CUcVideoEngine* Engine() const { return m_pEngine; }

 private:
  CUcVideoEngine* m_pEngine = nullptr;
};

class CImageDevice : public CDevice {
 public:
  static constexpr const char* kPrefix = "##IMAGE : ";
  static constexpr size_t kPrefixLength = 10;

  CImageDevice(CUcVideoEngine* engine, CUcVideoDeviceManager* manager) : m_pEngine(engine), m_pManager(manager) {}
  BYTE Type() override { return 3; }
  // Through the manager: 1 made the image active; 0 without a file. Without a manager 1.
  int SetActive() override;
  int SetImagePath(std::string path) override;
  int SaveImage() override;
  BYTE ImagePathSet() const { return m_bImagePathSet; }

 private:
  // Kept with the device as the camera's is, though an image needs nothing of the engine yet.
  [[maybe_unused]] CUcVideoEngine* m_pEngine = nullptr;
  CUcVideoDeviceManager* m_pManager = nullptr;
  BYTE m_bImagePathSet = 0;
};

class CUcVideoDeviceManager : public CUcDeviceManager {
 public:
  CUcVideoDeviceManager(CUcVideoEngine* engine, BYTE deviceType, CUcDeviceManagerSink* sink);
  ~CUcVideoDeviceManager() override;

  // Names the preview image after a path (its unique id "##IMAGE : " + path) and restarts its
  // capture; 0 for a path of more than 289 characters.
  int SetPreviewImagePath(const char* path);
  // The committed image takes the preview's unique id; its capture restarts.
  int CommitImage();
  // Makes the committed image the active device when its file opens for reading.
  int SetActive();
  void RefreshDevices();
  int CamDeviceCount();

  int DeviceCount() override;
  CDevice* ActiveDevice() override;
  CDevice* Device(int index) override;
  CDevice* Device(const char* uniqueName) override;
  int DeviceIndex(CDevice* device) override;
  void ClearActiveDevice() override;

  CImageDevice& PreviewImage() { return m_preview; }
  CImageDevice& CommittedImage() { return m_committed; }
  bool ImageActive() { return m_preview.IsActived() != 0; }

 private:
  CImageDevice m_committed;
  CImageDevice m_preview;
  char m_szPreviewId[300] = {};
  char m_szCommittedId[300] = {};
  CUcVideoEngine* m_pEngine = nullptr;
};
