/*
 * Reference calls and settings calls meet in one object here. Each Create function first goes
 * through Instance(), which builds the manager and both engines on demand, then raises the count
 * that Destroy lowers. Most setters only write into m_VideoSetting or m_AudioSetting, and
 * ApplyChange later hands both structures to the engines, while volume, test and preview calls go
 * straight to an engine. In the other direction the engines call back into this object, which
 * passes devices, levels and test stops to m_pSink and camera frames to m_pPreviewRender. Either
 * engine pointer is checked before use because the video engine can be deleted before the manager.
 */
#include "engine/media/video/multimedia_manager.h"

#include "engine/base/log_wrapper.h"

std::atomic<CUcMultimediaManager*> CUcMultimediaManager::s_instance{nullptr};

// Both engines receive this object as their sink while it is still being built. Instance() stores
// s_instance only after this constructor returns, so an engine constructor that called Instance()
// would start building a second manager.
CUcMultimediaManager::CUcMultimediaManager() {
  m_VideoSetting.CaptureParam.Width = 352;
  m_VideoSetting.CaptureParam.Height = 288;
  m_VideoSetting.CaptureParam.Fps = 20;
  m_VideoSetting.CaptureParam.PixFmt = 0;
  m_VideoSetting.CaptureParam.QpType = 0;
  m_VideoSetting.DisplayMode = 1;
  m_AudioSetting.bAgc = 1;
  m_AudioSetting.bNs = 1;
  m_AudioSetting.bEc = 1;
  m_AudioSetting.bVad = 0;
  m_pAudioEngine = new CUcAudioEngine(this, this);
  m_pVideoEngine = new CUcVideoEngine(this);
}

CUcMultimediaManager::~CUcMultimediaManager() {
  DestoryVideoEngine();
  // Its device lists give their enumerators back through Instance() while it goes, so the
  // manager stays reachable until both engines are gone.
  delete m_pAudioEngine;
  m_pAudioEngine = nullptr;
  LOG_THIS_INFO("CUcMultimediaManager::~CUcMultimediaManager");
}

// The pointer is loaded and stored in two separate steps, so first use relies on the callers not
// overlapping. The count is still 0 on return; a caller that wants the manager kept has to add a
// reference itself.
CUcMultimediaManager* CUcMultimediaManager::Instance() {
  CUcMultimediaManager* manager = s_instance.load();
  if (!manager) {
    manager = new CUcMultimediaManager();
    s_instance.store(manager);
  }
  return manager;
}

// With audio and video both taken, m_nRef is 2: giving back audio sees before = 2 and keeps the
// manager, giving back video sees before = 1 and deletes it. A manager made by Instance() alone
// has before = 0 and is deleted too.
void CUcMultimediaManager::Destroy(BOOL bVideo) {
  CUcMultimediaManager* manager = s_instance.load();
  if (!manager) return;
  // This happens whatever references remain. The engine is not made again during this manager's
  // life, so VideoEngine() answers null from here on.
  if (bVideo) manager->DestoryVideoEngine();
  int before;
  {
    // The lock is a member of the manager, so the guard's scope must end before the delete below.
    CLockObjT<CMutexWrapper> guard(manager->m_refLock);
    before = manager->m_nRef--;
  }
  if (before <= 1) {
    delete manager;
    // Cleared only after the delete, because the destructor's work still reaches this manager
    // through Instance(); with null here already, that call would build a new one.
    s_instance.store(nullptr);
  }
  LOG_INFO("CUcMultimediaManager::Destroy()");
}

int CUcMultimediaManager::AddRef() {
  CUcMultimediaManager* manager = Instance();
  CLockObjT<CMutexWrapper> guard(manager->m_refLock);
  return ++manager->m_nRef;
}

// Lowers the count without ever deleting; only Destroy acts on the last reference. Like AddRef, it
// makes the manager if there is none.
int CUcMultimediaManager::ReleaseRef() {
  CUcMultimediaManager* manager = Instance();
  CLockObjT<CMutexWrapper> guard(manager->m_refLock);
  return --manager->m_nRef;
}

void CUcMultimediaManager::CountReference() {
  CLockObjT<CMutexWrapper> guard(m_refLock);
  ++m_nRef;
}

int CUcMultimediaManager::References() {
  CLockObjT<CMutexWrapper> guard(m_refLock);
  return m_nRef;
}

void CUcMultimediaManager::DestoryVideoEngine() {
  delete m_pVideoEngine;
  m_pVideoEngine = nullptr;
}

// A null sink ends the use of the facade. The tests are stopped directly on the engine, since this
// class's own StopTest methods answer 0 once m_pSink is null.
int CUcMultimediaManager::Init(IMultimediaManagerSink* sink) {
  m_pSink = sink;
  if (!sink && m_pAudioEngine) {
    m_pAudioEngine->StopTestMic();
    m_pAudioEngine->StopTestSpeaker();
    m_pAudioEngine->StopTestMicEx();
  }
  if (m_pVideoEngine) m_pVideoEngine->GetVideoSetting(m_VideoSetting);
  return 1;
}

// Reports cameras first, then audio kinds 1 and 2. The count passed along is the total for that
// kind, not a running index: with three entries of which one is null, the sink gets two calls,
// both with count 3.
int CUcMultimediaManager::RefreshDevice() {
  if (!m_pSink) return 0;
  if (m_pVideoEngine) {
    const int count = m_pVideoEngine->DeviceCount();
    for (int i = 0; i < count; ++i)
      if (CDevice* device = m_pVideoEngine->Device(i)) m_pSink->OnDeviceAdd(device, count);
  }
  if (m_pAudioEngine) {
    m_pAudioEngine->RefreshDevices();
    for (BYTE kind : {BYTE{1}, BYTE{2}}) {
      const int count = m_pAudioEngine->DeviceCount(kind);
      for (int i = 0; i < count; ++i)
        if (CDevice* device = m_pAudioEngine->Device(kind, i)) m_pSink->OnDeviceAdd(device, count);
    }
  }
  if (m_pVideoEngine) m_pVideoEngine->GetVideoSetting(m_VideoSetting);
  return 1;
}

// Takes effect without ApplyChange. The answer is 1 whenever a sink is set, even if there is no
// audio engine to receive the volume.
int CUcMultimediaManager::SetMicVolume(unsigned short volume) {
  if (!m_pSink) return 0;
  if (m_pAudioEngine) m_pAudioEngine->SetMicVolume(volume);
  return 1;
}

int CUcMultimediaManager::SetSpeakerVolume(unsigned short volume) {
  if (!m_pSink) return 0;
  if (m_pAudioEngine) m_pAudioEngine->SetSpeakerVolume(volume);
  return 1;
}

int CUcMultimediaManager::SetMicAGC(unsigned char on) { return Store(m_AudioSetting.bAgc, on); }
int CUcMultimediaManager::SetMicNs(unsigned char on) { return Store(m_AudioSetting.bNs, on); }
int CUcMultimediaManager::SetMicEC(unsigned char on) { return Store(m_AudioSetting.bEc, on); }
int CUcMultimediaManager::SetMicVAD(unsigned char on) { return Store(m_AudioSetting.bVad, on); }
// A 0 from these getters means either switched off or no sink set; the caller cannot tell the two
// apart.
unsigned char CUcMultimediaManager::GetMicAGC() { return m_pSink ? m_AudioSetting.bAgc : 0; }
unsigned char CUcMultimediaManager::GetMicNs() { return m_pSink ? m_AudioSetting.bNs : 0; }
unsigned char CUcMultimediaManager::GetMicEC() { return m_pSink ? m_AudioSetting.bEc : 0; }
unsigned char CUcMultimediaManager::GetMicVAD() { return m_pSink ? m_AudioSetting.bVad : 0; }

int CUcMultimediaManager::SetCameraResolution(unsigned short width, unsigned short height, unsigned short fps) {
  if (!m_pSink) return 0;
  m_VideoSetting.CaptureParam.Width = width;
  m_VideoSetting.CaptureParam.Height = height;
  m_VideoSetting.CaptureParam.Fps = fps;
  return 1;
}
int CUcMultimediaManager::SetCameraBandwidthMode(unsigned char mode) { return Store(m_VideoSetting.QpType, mode); }
int CUcMultimediaManager::SetCameraPreProcess(unsigned char on) { return Store(m_VideoSetting.PreProcess, on); }
int CUcMultimediaManager::SetCameraDisplayRatio(unsigned char mode) { return Store(m_VideoSetting.DisplayMode, mode); }
int CUcMultimediaManager::GetCameraResolution(unsigned short& width, unsigned short& height, unsigned short& fps) {
  if (!m_pSink) return 0;
  width = static_cast<unsigned short>(m_VideoSetting.CaptureParam.Width);
  height = static_cast<unsigned short>(m_VideoSetting.CaptureParam.Height);
  fps = static_cast<unsigned short>(m_VideoSetting.CaptureParam.Fps);
  return 1;
}
// Store runs in the reverse direction here: the caller's variable is the target, and it keeps its
// old value when the answer is 0.
int CUcMultimediaManager::GetCameraBandwidthMode(unsigned char& mode) { return Store(mode, m_VideoSetting.QpType); }
int CUcMultimediaManager::GetCameraPreProcess(unsigned char& on) { return Store(on, m_VideoSetting.PreProcess); }
int CUcMultimediaManager::GetCameraDisplayRatio(unsigned char& mode) { return Store(mode, m_VideoSetting.DisplayMode); }

// The device tests are the audio engine's; their answers (1 started or stopped, 0 not) pass on.
int CUcMultimediaManager::TestMicEx(IDevice* mic, IDevice* speaker, int durationMs) {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->TestMicEx(mic, speaker, durationMs, this);
}
int CUcMultimediaManager::StopTestMicEx() {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->StopTestMicEx();
}
int CUcMultimediaManager::TestMic(IDevice* mic) {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->TestMic(mic, this);
}
int CUcMultimediaManager::TestSpeaker(IDevice* speaker, const char* soundFile) {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->TestSpeaker(speaker, soundFile, this);
}
int CUcMultimediaManager::StopTestMic() {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->StopTestMic();
}
int CUcMultimediaManager::StopTestSpeaker() {
  if (!m_pSink || !m_pAudioEngine) return 0;
  return m_pAudioEngine->StopTestSpeaker();
}

// The cast turns away a null camera and any IDevice that is not a CDevice. The renderer is only
// borrowed, so it must outlive the preview.
int CUcMultimediaManager::Preview(IDevice* camera, IRenderer* renderer) {
  auto* device = dynamic_cast<CDevice*>(camera);
  if (!device || !renderer || !m_pVideoEngine) return 0;
  // Held before the first frame can come.
  m_pPreviewRender.store(renderer);
  if (m_pVideoEngine->Preview(device, this)) return 1;
  m_pPreviewRender.store(nullptr);
  return 0;
}

int CUcMultimediaManager::StopPreview() {
  // The engine is stopped while the renderer is still set, and the pointer is dropped afterwards.
  // Calling this with no preview running is harmless and also answers 1.
  if (m_pPreviewRender.load() && m_pVideoEngine) m_pVideoEngine->StopPreview();
  m_pPreviewRender.store(nullptr);
  return 1;
}

// From here to SetDeinterlacingParam the values are stored even without a sink, but they reach the
// video engine only through ApplyChange, which does need one.
int CUcMultimediaManager::SetBkColor(unsigned int color) {
  m_VideoSetting.BkColor = color;
  return 1;
}
int CUcMultimediaManager::SetBkImage(const char*) { return 1; }
int CUcMultimediaManager::SetChromaParam(unsigned char enable, unsigned int key, int a, int b, int c, int d, int e) {
  m_VideoSetting.Chroma.Enable = enable;
  m_VideoSetting.Chroma.Key = key;
  const int values[5] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) m_VideoSetting.Chroma.Values[i] = values[i];
  return 1;
}
int CUcMultimediaManager::EnableFlip(BOOL flip) {
  m_VideoSetting.Flip = static_cast<uint8_t>(flip);
  LOG_THIS_INFO("CUcMultimediaManager::EnableFlip bFlip=" << flip);
  return 1;
}
int CUcMultimediaManager::SetGamma(int gamma) {
  m_VideoSetting.Gamma = gamma;
  return 1;
}
int CUcMultimediaManager::SetDeinterlacingParam(int mode, unsigned char first, unsigned char second, bool enable) {
  m_VideoSetting.Deinterlacing.Mode = mode;
  m_VideoSetting.Deinterlacing.First = first;
  m_VideoSetting.Deinterlacing.Second = second;
  m_VideoSetting.Deinterlacing.Enable = enable ? 1 : 0;
  return 1;
}

int CUcMultimediaManager::ApplyChange() {
  if (!m_pSink) return 0;
  if (m_pVideoEngine) m_pVideoEngine->ApplyChange(m_VideoSetting);
  if (m_pAudioEngine) m_pAudioEngine->ApplyChange(m_AudioSetting);
  return 1;
}

int CUcMultimediaManager::OpenPropertyPages(void*, IDevice* device) {
  LOG_THIS_INFO("CUcMultimediaManager::OpenPropertyPages, pDevice=" << static_cast<void*>(device));
  return 1;
}

int CUcMultimediaManager::OnVideoData(const VideoParam& param, void* data, int len) {
  // Loaded once into a local, so a StopPreview on another thread cannot turn the pointer null
  // between the check and the call.
  IRenderer* renderer = m_pPreviewRender.load();
  if (!renderer) return 0;
  VideoDisPlayParam display;
  display.Width = param.Width;
  display.Height = param.Height;
  display.PixFmt = static_cast<uint32_t>(param.PixFmt);
  display.Stride = 0;
  display.BitCount = param.BitCount;
  display.QpType = 3;
  display.Reserved1 = 0;
  display.Reserved2 = 0;
  // For 352 by 288 the ratio is about 1.22. A height of 0 skips the division and leaves the
  // structure's initial value.
  if (param.Height != 0) display.DisplayRatio = static_cast<float>(param.Width) / static_cast<float>(param.Height);
  renderer->OnVideoData(display, data, len);
  return 0;
}

// This and the four callbacks below drop the event when no sink is set, so engines may report at
// any time after Init(nullptr).
void CUcMultimediaManager::OnDeviceAdd(CDevice* device, int count) {
  if (m_pSink) m_pSink->OnDeviceAdd(device, count);
}

void CUcMultimediaManager::OnDeviceRemove(CDevice* device, int count) {
  if (m_pSink) m_pSink->OnDeviceRemove(device, count);
}

void CUcMultimediaManager::OnTestMicStop() {
  if (m_pSink) m_pSink->OnTestMicStop();
}

void CUcMultimediaManager::OnMicLevelIndication(WORD level) {
  if (m_pSink) m_pSink->OnMicLevel(level);
}

void CUcMultimediaManager::OnSpeakerLevelIndication(WORD level) {
  if (m_pSink) m_pSink->OnSpeakerLevel(level);
}

// ---- factories ----

VideoDeviceOperate* VideoDeviceOperate::Create(int) {
  CUcVideoEngine* engine = CUcMultimediaManager::Instance()->VideoEngine();
  return engine ? engine->CreateDevieOperate() : nullptr;
}

void VideoDeviceOperate::Delete(VideoDeviceOperate* operate) {
  // Exists() is asked first because Instance() would otherwise build a new manager and engines
  // just to delete an operate object.
  if (!operate || !CUcMultimediaManager::Exists()) return;
  if (CUcVideoEngine* engine = CUcMultimediaManager::Instance()->VideoEngine()) engine->DeleteDevieOperate(operate);
}

// Two counts rise: the reference keeps the manager alive, and the audio user count decides when
// the engine's sink is detached.
IAudioEngine* CreateAudioEngine() {
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  manager->CountReference();
  manager->CountAudioUser(1);
  return manager->AudioEngine();
}

void DeleteAudioEngine(void*) {
  // Must come before Destroy, which may delete the manager.
  if (CUcMultimediaManager::Exists()) CUcMultimediaManager::Instance()->CountAudioUser(-1);
  CUcMultimediaManager::Destroy(0);
}

void CUcMultimediaManager::CountAudioUser(int step) {
  CLockObjT<CMutexWrapper> guard(m_refLock);
  m_nAudioUsers += step;
  // With two audio users the first return leaves 1 and keeps the sink; the second reaches 0 and
  // detaches it.
  if (m_nAudioUsers <= 0 && m_pAudioEngine) m_pAudioEngine->DetachSink();
}

// The reference is counted even if the video engine is already gone and null is returned.
IVideoEngine* CreateVideoEngine() {
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  manager->CountReference();
  return manager->VideoEngine();
}

void DeleteVideoEngine(void*) { CUcMultimediaManager::Destroy(1); }

IMultimediaManager* CreateMultimediaManager() {
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  manager->CountReference();
  return manager;
}

void DeleteMultimediaManager(void*) {
  if (!CUcMultimediaManager::Exists()) return;
  // The manager may live on through engine references, so the sink is cleared first and later
  // callbacks no longer reach it.
  CUcMultimediaManager::Instance()->Init(nullptr);
  CUcMultimediaManager::Destroy(0);
}

IRenderer* CreateVideoRenderer() { return nullptr; }

void DeleteVideoRenderer(void*) {}
