// The synthetic camera of the video tests, behind the engine's camera interfaces: a rig of
// cameras (IAvDeviceEnum lists them, VideoDeviceOperate starts one for a capture), each pushing
// a moving pattern into the IVideoDataSink it was given, in BGRA (the application's format),
// BGR24 bottom-up, YV12, I420 or pre-encoded H.264 (pixel formats 2000 to 2002). Every raw frame
// carries its frame counter, the counter's complement and a time stamp drawn in as black and
// white cells, which ReadMarks reads back from a decoded picture of any size.
//
// Stepped: the test pushes frames (Push, PushAll) on its own thread. Real clock: each running
// camera pushes at its rate from a thread of its own. StopCaptureVideo returns once no push is
// under way, as a real capture source does.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/video/video_engine_types.h"

namespace corvane_test {

class PreEncodedSource;

struct FrameMarks {
  uint32_t counter = 0;
  uint32_t stamp = 0;  // milliseconds, 20 bits
};

// Draws the pattern of frame marks.counter with its marks into a BGRA picture whose rows are
// stride bytes apart (stride 0: packed); padding bytes get 0xEE.
void DrawBgra(uint8_t* bgra, int width, int height, int stride, const FrameMarks& marks);
// Reads the marks from a luma plane (lineSize bytes a row) or a YUYV picture; false when the
// counter and its complement disagree.
bool ReadMarks(const uint8_t* luma, int width, int height, int lineSize, FrameMarks& marks);
bool ReadMarksYuyv(const uint8_t* yuyv, int width, int height, FrameMarks& marks);
// The BT.601 studio-range I420 of a BGRA picture (even sizes).
std::vector<uint8_t> BgraToI420(const uint8_t* bgra, int width, int height);

enum class CameraFormat { kBgra, kBgr24BottomUp, kYv12, kI420, kPreEncoded };

struct CameraSpec {
  std::string name;
  std::string uniqueId;
  int width = 0;  // 0: the size each capture asks for
  int height = 0;
  int fps = 0;  // 0: the rate each capture asks for (a pre-encoded stream has its own)
  CameraFormat format = CameraFormat::kBgra;
  int stridePadding = 0;  // bytes added to each BGRA row, reported in Stride
  bool refuseStart = false;
  PreEncodedSource* preEncoded = nullptr;  // for kPreEncoded
};

class SyntheticCameraRig;

// One capture of one camera.
class SyntheticCamera : public VideoDeviceOperate {
 public:
  explicit SyntheticCamera(SyntheticCameraRig* rig) : m_pRig(rig) {}
  ~SyntheticCamera() override;

  int StartCaptureVideo(IVideoDataSink* sink, const char* uniqueName, int width, int height, int fps) override;
  int StopCaptureVideo() override;
  int ForceKey(unsigned char bAvc) override;
  unsigned char IsHardCodecEnable() override { return 0; }
  int SetOBSValid(unsigned char valid) override;
  int SetDeviceCaptureParam(const VideoCaptureParam& param) override;

  // One frame into the sink now, with the counter as it stands and the relative time stamp;
  // false when not capturing. The frame's bytes are what Push gave (LastFrame).
  bool Push();
  bool Running() const { return m_bRunning.load(); }
  const std::string& UniqueId() const { return m_uniqueId; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Fps() const { return m_fps; }
  int Starts() const { return m_starts; }
  int KeyRequests() const { return m_keyRequests.load(); }
  uint32_t Counter() const { return m_counter.load(); }
  // The last frame pushed, its description and its marks.
  std::vector<uint8_t> LastFrame();
  VideoParam LastParam();

 private:
  void Loop();
  bool MakeFrame(std::vector<uint8_t>& bytes, VideoParam& param, const FrameMarks& marks);

  SyntheticCameraRig* m_pRig;
  std::mutex m_pushLock;  // held by a push; Stop waits for it
  IVideoDataSink* m_pSink = nullptr;
  std::string m_uniqueId;
  CameraSpec m_spec;
  int m_width = 0, m_height = 0, m_fps = 0, m_starts = 0;
  std::atomic<int> m_keyRequests{0};
  std::atomic<bool> m_bRunning{false};
  std::atomic<uint32_t> m_counter{0};
  size_t m_preEncodedNext = 0;
  std::thread m_thread;
  std::atomic<bool> m_bStopThread{false};
  std::vector<uint8_t> m_last;
  VideoParam m_lastParam;
};

class SyntheticCameraRig {
 public:
  explicit SyntheticCameraRig(bool realClock = false) : m_bRealClock(realClock) {}
  ~SyntheticCameraRig();

  // Engine thread. A camera added or removed while an enumerator exists is reported to its
  // IDeviceNotify.
  void AddCamera(const CameraSpec& spec);
  void RemoveCamera(const std::string& uniqueId);
  // The same device sending something else from its next capture on: no device change is
  // reported. False when no camera has that ID.
  bool UpdateCamera(const CameraSpec& spec);
  IAvDeviceEnum* CreateEnum(IDeviceNotify* notify);
  void DeleteEnum(IAvDeviceEnum* e);
  VideoDeviceOperate* CreateOperate();
  void DeleteOperate(VideoDeviceOperate* operate);

  // Every running capture pushes one frame; the number that did.
  int PushAll();
  // The running capture of a camera (null when none).
  SyntheticCamera* Running(const std::string& uniqueId);
  std::vector<SyntheticCamera*> RunningCameras();
  bool Find(const std::string& uniqueId, CameraSpec& spec);
  bool RealClock() const { return m_bRealClock; }
  int OperatesMade() const { return m_made; }
  int OperatesAlive();
  int EnumsAlive() const { return m_enums; }

 private:
  friend class SyntheticCameraEnum;
  std::mutex m_lock;
  std::vector<CameraSpec> m_cameras;
  std::vector<SyntheticCamera*> m_operates;
  IDeviceNotify* m_pNotify = nullptr;
  bool m_bRealClock;
  int m_made = 0;
  int m_enums = 0;
};

// The engine's sink for tests: records packets and statuses, answers the camera requests from
// a rig, and keeps the default camera and the saved parameters. Packets may be refused
// (refuseNext times with refusal) or handed on (onPacket). Thread-safe.
class TestVideoEngineSink : public IVideoEngineSink {
 public:
  struct Packet {
    unsigned short type = 0;
    std::vector<uint8_t> bytes;
  };

  explicit TestVideoEngineSink(SyntheticCameraRig* rig) : m_pRig(rig) {}

  int OnSendPacket(unsigned short type, const CDataPackage& package) override;
  void OnVideoCameraDeviceStatus(unsigned short status) override;
  IAvDeviceEnum* CreateVideoEnum(IDeviceNotify* notify) override { return m_pRig->CreateEnum(notify); }
  VideoDeviceOperate* CreateDevieOperate() override { return m_pRig->CreateOperate(); }
  void DeleteDevieOperate(VideoDeviceOperate* operate) override { m_pRig->DeleteOperate(operate); }
  void DeleteVideoEnum(IAvDeviceEnum* e) override { m_pRig->DeleteEnum(e); }
  void OnSaveDefVideoDeviceName(std::string uniqueName) override;
  void OnReadDefVideoDeviceName(std::string& uniqueName) override;
  void OnSaveVideoParam(int width, int height, int fps) override;
  void OnReadDefVideoDeviceParam(std::string&, int&) override {}

  std::vector<Packet> Packets();
  std::vector<unsigned short> Statuses();
  void ClearStatuses();
  std::string DefaultCamera();
  void SetDefaultCamera(const std::string& uniqueId);
  std::vector<std::vector<int>> SavedParams();

  std::atomic<int> refuseNext{0};
  int refusal = 10013;
  std::function<void(unsigned short, const CDataPackage&)> onPacket;

 private:
  SyntheticCameraRig* m_pRig;
  std::mutex m_lock;
  std::vector<Packet> m_packets;
  std::vector<unsigned short> m_statuses;
  std::string m_default;
  std::vector<std::vector<int>> m_saved;
};

}  // namespace corvane_test
