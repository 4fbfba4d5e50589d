// CUcMultimediaManager: the process's one owner of the audio and the video engine. The meeting
// modules get the engines through CreateAudioEngine and CreateVideoEngine and give them back
// with DeleteAudioEngine and DeleteVideoEngine; the manager counts these references (and those
// of CreateMultimediaManager) and the last one deletes it with both engines. It is also the
// engines' device sink, the audio engine's test-stop and level receiver, the camera preview's
// frame receiver, and the settings facade IMultimediaManager over both engines. Neither engine
// is initialised here: the modules call their Init. The microphone and speaker enumerators
// (kinds 1 and 2) come from the audio engine once its Init has made its device list.
//
// Threads: the factories, Instance and Destroy on the meeting modules' thread, never
// overlapping; the audio facade operations on the audio engine's thread; the reference count
// under its lock; OnVideoData on the camera's capture thread; level indications and the
// test-stop event on the audio engine's thread.
#pragma once

#include <atomic>

#include "engine/media/audio/device_manager.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/base/export.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/media/video/uc_video_engine.h"

class IMultimediaManagerSink {
 public:
  virtual void OnDeviceAdd(IDevice* device, int count) = 0;
  virtual void OnDeviceRemove(IDevice* device, int count) = 0;
  virtual void OnMicLevel(unsigned short level) = 0;
  virtual void OnSpeakerLevel(unsigned short level) = 0;
  virtual void OnTestMicStop() = 0;

 protected:
  ~IMultimediaManagerSink() = default;
};

// The settings facade. Operations marked "sink" do nothing and answer 0 while no sink is set.
class IMultimediaManager {
 public:
  virtual int Init(IMultimediaManagerSink* sink) = 0;
  virtual int RefreshDevice() = 0;                       // sink
  virtual int SetMicVolume(unsigned short volume) = 0;   // sink
  virtual int SetMicAGC(unsigned char on) = 0;           // sink
  virtual int SetMicNs(unsigned char on) = 0;            // sink
  virtual int SetMicEC(unsigned char on) = 0;            // sink
  virtual int SetMicVAD(unsigned char on) = 0;           // sink
  virtual unsigned char GetMicAGC() = 0;
  virtual unsigned char GetMicNs() = 0;
  virtual unsigned char GetMicEC() = 0;
  virtual unsigned char GetMicVAD() = 0;
  virtual int SetSpeakerVolume(unsigned short volume) = 0;                                      // sink
  virtual int SetCameraResolution(unsigned short width, unsigned short height, unsigned short fps) = 0;  // sink
  virtual int SetCameraBandwidthMode(unsigned char mode) = 0;                                   // sink
  virtual int SetCameraPreProcess(unsigned char on) = 0;                                        // sink
  virtual int SetCameraDisplayRatio(unsigned char mode) = 0;                                    // sink
  virtual int GetCameraResolution(unsigned short& width, unsigned short& height, unsigned short& fps) = 0;  // sink
  virtual int GetCameraBandwidthMode(unsigned char& mode) = 0;                                  // sink
  virtual int GetCameraPreProcess(unsigned char& on) = 0;                                       // sink
  virtual int GetCameraDisplayRatio(unsigned char& mode) = 0;                                   // sink
  virtual int TestMicEx(IDevice* mic, IDevice* speaker, int mode) = 0;                          // sink
  virtual int StopTestMicEx() = 0;                                                              // sink
  virtual int TestMic(IDevice* mic) = 0;                                                        // sink
  virtual int TestSpeaker(IDevice* speaker, const char* soundFile) = 0;                         // sink
  virtual int StopTestMic() = 0;                                                                // sink
  virtual int StopTestSpeaker() = 0;                                                            // sink
  virtual int Preview(IDevice* camera, IRenderer* renderer) = 0;
  virtual int StopPreview() = 0;
  virtual int SetBkColor(unsigned int color) = 0;
  virtual int SetBkImage(const char* path) = 0;
  virtual int SetChromaParam(unsigned char enable, unsigned int key, int a, int b, int c, int d, int e) = 0;
  virtual int EnableFlip(BOOL flip) = 0;
  virtual int SetGamma(int gamma) = 0;
  virtual int SetDeinterlacingParam(int mode, unsigned char first, unsigned char second, bool enable) = 0;
  virtual int ApplyChange() = 0;  // sink
  virtual int OpenPropertyPages(void* window, IDevice* device) = 0;

 protected:
  ~IMultimediaManager() = default;
};

class CUcMultimediaManager final : public IMultimediaManager,
                                   public IVideoDataSink,
                                   public CAudioTestDevEvent,
                                   public CUcDeviceManagerSink,
                                   public CWaveLevelIndication {
 public:
  // The one manager, made on first use (without a reference).
  static CUcMultimediaManager* Instance();
  // Drops a reference (bVideo: deletes the video engine first); the last deletes the manager.
  static void Destroy(BOOL bVideo);
  static bool Exists() { return s_instance.load() != nullptr; }
  static int AddRef();
  static int ReleaseRef();
  // The factories' half: one reference more.
  void CountReference();
  // The audio engine's users (CreateAudioEngine, DeleteAudioEngine): when the last one gives it
  // back, the engine forgets its sink, which belongs to that user, while the video engine's
  // users may keep the manager (and so the audio engine) alive.
  void CountAudioUser(int step);

  void DestoryVideoEngine();
  void DestoryAudioEngine() {}
  CUcVideoEngine* VideoEngine() const { return m_pVideoEngine; }
  CUcAudioEngine* AudioEngine() const { return m_pAudioEngine; }
  int References();
  const VideoSettingParam& VideoSetting() const { return m_VideoSetting; }
  const AudioSettingParam& AudioSetting() const { return m_AudioSetting; }

  int Init(IMultimediaManagerSink* sink) override;
  int RefreshDevice() override;
  int SetMicVolume(unsigned short volume) override;
  int SetMicAGC(unsigned char on) override;
  int SetMicNs(unsigned char on) override;
  int SetMicEC(unsigned char on) override;
  int SetMicVAD(unsigned char on) override;
  unsigned char GetMicAGC() override;
  unsigned char GetMicNs() override;
  unsigned char GetMicEC() override;
  unsigned char GetMicVAD() override;
  int SetSpeakerVolume(unsigned short volume) override;
  int SetCameraResolution(unsigned short width, unsigned short height, unsigned short fps) override;
  int SetCameraBandwidthMode(unsigned char mode) override;
  int SetCameraPreProcess(unsigned char on) override;
  int SetCameraDisplayRatio(unsigned char mode) override;
  int GetCameraResolution(unsigned short& width, unsigned short& height, unsigned short& fps) override;
  int GetCameraBandwidthMode(unsigned char& mode) override;
  int GetCameraPreProcess(unsigned char& on) override;
  int GetCameraDisplayRatio(unsigned char& mode) override;
  int TestMicEx(IDevice* mic, IDevice* speaker, int mode) override;
  int StopTestMicEx() override;
  int TestMic(IDevice* mic) override;
  int TestSpeaker(IDevice* speaker, const char* soundFile) override;
  int StopTestMic() override;
  int StopTestSpeaker() override;
  int Preview(IDevice* camera, IRenderer* renderer) override;
  int StopPreview() override;
  int SetBkColor(unsigned int color) override;
  int SetBkImage(const char* path) override;
  int SetChromaParam(unsigned char enable, unsigned int key, int a, int b, int c, int d, int e) override;
  int EnableFlip(BOOL flip) override;
  int SetGamma(int gamma) override;
  int SetDeinterlacingParam(int mode, unsigned char first, unsigned char second, bool enable) override;
  int ApplyChange() override;
  int OpenPropertyPages(void* window, IDevice* device) override;

  // The preview's frames.
  int OnVideoData(const VideoParam& param, void* data, int len) override;
  void OnDeviceAdd(CDevice* device, int count) override;
  void OnDeviceRemove(CDevice* device, int count) override;
  CDevice* CreateDevice(unsigned char) override { return nullptr; }
  void DeleteDevice(CDevice*) override {}
  void OnDeviceCaptureChange(CDevice*) override {}
  void OnTestMicStop() override;
  void OnMicLevelIndication(WORD level) override;
  void OnSpeakerLevelIndication(WORD level) override;

 private:
  CUcMultimediaManager();
  // The sink operations' pattern: nothing without a sink (0), else the value stored (1).
  template <class T, class V>
  int Store(T& to, V value) {
    if (!m_pSink) return 0;
    to = static_cast<T>(value);
    return 1;
  }
  ~CUcMultimediaManager();

  CMutexWrapper m_refLock;
  int m_nRef = 0;
  int m_nAudioUsers = 0;
  CUcAudioEngine* m_pAudioEngine = nullptr;
  CUcVideoEngine* m_pVideoEngine = nullptr;
  std::atomic<IRenderer*> m_pPreviewRender{nullptr};
  IMultimediaManagerSink* m_pSink = nullptr;
  VideoSettingParam m_VideoSetting;
  AudioSettingParam m_AudioSetting;

  static std::atomic<CUcMultimediaManager*> s_instance;
};

extern "C" {
CORVANE_EXPORT IAudioEngine* CreateAudioEngine();
CORVANE_EXPORT void DeleteAudioEngine(void* unused);
CORVANE_EXPORT IVideoEngine* CreateVideoEngine();
CORVANE_EXPORT void DeleteVideoEngine(void* unused);
CORVANE_EXPORT IMultimediaManager* CreateMultimediaManager();
CORVANE_EXPORT void DeleteMultimediaManager(void* unused);
CORVANE_EXPORT IRenderer* CreateVideoRenderer();
CORVANE_EXPORT void DeleteVideoRenderer(void* renderer);
}
