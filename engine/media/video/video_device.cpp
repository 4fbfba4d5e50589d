/*
 * Adds a still image to the camera list so that the engine can capture from it as from a camera. A
 * path first names the preview image, CommitImage then copies that id to the committed image, and
 * SetActive turns the image on if the committed file opens, so the calls must come in that order.
 * The active flag sits on the preview, while ActiveDevice hands out the committed image.
 */
#include "engine/media/video/video_device.h"

#include <cstdio>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/video/uc_video_engine.h"

int CImageDevice::SetActive() { return m_pManager ? m_pManager->SetActive() : 1; }

// With a manager, the flag ends as the result of the capture refresh, not merely as a sign that a
// path was given. CamDeviceCount reads it from the committed image.
int CImageDevice::SetImagePath(std::string path) {
  m_bImagePathSet = 1;
  if (!m_pManager) return 0;
  const int rv = m_pManager->SetPreviewImagePath(path.c_str());
  m_bImagePathSet = static_cast<BYTE>(rv != 0);
  return rv;
}

int CImageDevice::SaveImage() { return m_pManager ? m_pManager->CommitImage() : 0; }

CUcVideoDeviceManager::CUcVideoDeviceManager(CUcVideoEngine* engine, BYTE deviceType, CUcDeviceManagerSink* sink)
    : CUcDeviceManager(deviceType, sink), m_committed(engine, this), m_preview(engine, this), m_pEngine(engine) {
  m_committed.SetOwner(this);
  m_preview.SetOwner(this);
}

CUcVideoDeviceManager::~CUcVideoDeviceManager() = default;

int CUcVideoDeviceManager::SetPreviewImagePath(const char* path) {
  // The prefix's 10 characters, 289 of path and the terminator fill the 300-byte id exactly, so
  // snprintf cuts nothing.
  if (!path || strlen(path) > 289) return 0;
  snprintf(m_szPreviewId, sizeof(m_szPreviewId), "%s%s", CImageDevice::kPrefix, path);
  m_preview.SetDeviceName(path, m_szPreviewId);
  return m_pEngine && m_pEngine->RefreshCapture(&m_preview) ? 1 : 0;
}

int CUcVideoDeviceManager::CommitImage() {
  memcpy(m_szCommittedId, m_szPreviewId, sizeof(m_szCommittedId));
  const std::string name = m_committed.Name();
  m_committed.SetDeviceName(name.c_str(), m_szCommittedId);
  return m_pEngine && m_pEngine->RefreshCapture(&m_committed) ? 1 : 0;
}

int CUcVideoDeviceManager::SetActive() {
  if (strlen(m_szCommittedId) <= CImageDevice::kPrefixLength) return 0;
  // Read only: a picture the user may not write to still serves.
  FILE* file = fopen(m_szCommittedId + CImageDevice::kPrefixLength, "rb");
  if (!file) return 0;
  // The preview's flag goes down first, so ClearActiveDevice sees no active image and does not
  // report it off just before it is reported on.
  m_preview.ClearActive();
  ClearActiveDevice();
  // The qualified call goes to the base class; the override would re-enter this method through the
  // manager without end.
  m_preview.CDevice::SetActive();
  if (m_pEngine) m_pEngine->OnSetImageActiveState(true);
  fclose(file);
  return 1;
}

void CUcVideoDeviceManager::RefreshDevices() {
  CUcDeviceManager::RefreshDevices();
  if (m_pSink) m_pSink->OnDeviceAdd(&m_preview, CamDeviceCount());
}

int CUcVideoDeviceManager::CamDeviceCount() {
  const int cameras = CUcDeviceManager::DeviceCount();
  LOG_THIS_INFO("CUcVideoDeviceManager::CamDeviceCount() 1,icount=" << cameras);
  const int count = cameras + (m_committed.ImagePathSet() ? 1 : 0);
  LOG_THIS_INFO("CUcVideoDeviceManager::CamDeviceCount()2,icount=" << count);
  return count;
}

int CUcVideoDeviceManager::DeviceCount() { return CUcDeviceManager::DeviceCount() + 1; }

CDevice* CUcVideoDeviceManager::ActiveDevice() {
  return ImageActive() ? &m_committed : CUcDeviceManager::ActiveDevice();
}

CDevice* CUcVideoDeviceManager::Device(int index) {
  // With two cameras, indexes 0 and 1 are the cameras and 2 is the image, hence the extra one in
  // DeviceCount.
  return index == CUcDeviceManager::DeviceCount() ? &m_preview : CUcDeviceManager::Device(index);
}

CDevice* CUcVideoDeviceManager::Device(const char* uniqueName) {
  if (uniqueName && strncmp(uniqueName, CImageDevice::kPrefix, CImageDevice::kPrefixLength) == 0) return &m_committed;
  return CUcDeviceManager::Device(uniqueName);
}

int CUcVideoDeviceManager::DeviceIndex(CDevice* device) {
  return device == &m_committed ? CUcDeviceManager::DeviceCount() : CUcDeviceManager::DeviceIndex(device);
}

void CUcVideoDeviceManager::ClearActiveDevice() {
  // Tested before the preview's flag is cleared, because ImageActive reads that flag.
  if (ImageActive() && m_pEngine) m_pEngine->OnSetImageActiveState(false);
  m_preview.ClearActive();
  CUcDeviceManager::ClearActiveDevice();
}
