// The video events as text lines, for the engine client's output and the module tests: one line
// per IVideoEvent call ("videojoin 7", "videoactive 7 1", "videosync 1 7 9", ...). Decoded
// frames become "frame <user> <width>x<height> f<format> c<counter>" (the synthetic camera's
// counter read back from a YUYV picture, -1 when unreadable); start-code H.264 frames (hardware
// decoding) are also handed whole to onUnits. Camera requests are answered from a synthetic
// camera rig when one is given (no rig: no cameras, captures refused).
//
// Threads: every call on the engine main thread except OnVideoData4Render, which comes on a
// decode thread: its line goes to the frame callback (onFrame), which must be safe there.
// Header only.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/include/user_info.h"
#include "engine/include/video_event.h"
#include "engine/media/kernel/video_types.h"
#include "tests/support/video/synthetic_camera.h"

namespace corvane_test {

class VideoEventText : public IVideoEvent {
 public:
  using Out = std::function<void(const std::string&)>;
  VideoEventText(Out out, SyntheticCameraRig* rig = nullptr) : m_out(std::move(out)), m_pRig(rig) {}
  ~VideoEventText() {
    if (m_pOperate) m_pRig->DeleteOperate(m_pOperate);
    if (m_pEnum) m_pRig->DeleteEnum(m_pEnum);
  }

  void OnVideoJoinConfirm(unsigned char ok) override { Say("videojoinconfirm " + N(ok)); }
  void OnVideoCameraAvailiable(unsigned char available) override { Say("cameraavailable " + N(available)); }
  void OnVideoCameraOpened() override { Say("cameraopened"); }
  void OnVideoCameraClosed() override { Say("cameraclosed"); }
  void OnVideoCameraCurUnavailiable() override { Say("cameraunavailable"); }
  void OnVideoJoin(UserInfo* user) override { Say("videojoin " + Id(user)); }
  void OnVideoLeave(long long userId) override { Say("videoleave " + N(userId)); }
  void OnVideoActived(UserInfo* user, unsigned char active) override {
    Say("videoactive " + Id(user) + " " + N(active));
  }
  void OnVideoDisplay(UserInfo* user) override { Say("videodisplay " + Id(user)); }
  void OnVideoUndisplay(long long userId) override { Say("videoundisplay " + N(userId)); }
  void OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users) override {
    std::string line = "videosync " + N(on);
    for (long long u : users) line += " " + N(u);
    Say(line);
  }
  void OnVideoData4Render(long long userId, int width, int height, unsigned int format, float, void* data,
                          int len) override {
    long long counter = -1;
    FrameMarks marks;
    if (format == UCPIXFMT_YUYV && data && len >= width * height * 2 &&
        ReadMarksYuyv(static_cast<const uint8_t*>(data), width, height, marks))
      counter = marks.counter;
    if (format == UCPIXFMT_H264_KEY || format == UCPIXFMT_H264_FRAME) {
      if (onUnits && data && len > 0) onUnits(static_cast<const uint8_t*>(data), static_cast<size_t>(len));
    }
    if (onFrame)
      onFrame("frame " + N(userId) + " " + N(width) + "x" + N(height) + " f" + N(format) + " c" + N(counter));
  }
  void OnVideoLayersSizeChanged(int a, int b, int c, int d) override {
    Say("videolayers " + N(a) + " " + N(b) + " " + N(c) + " " + N(d));
  }
  void OnVideoPush2Pexip(long long userId) override { Say("videopexip " + N(userId)); }

  int OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width, int height,
                               int fps) override {
    Say("capturestart " + uniqueName + " " + N(width) + "x" + N(height) + "@" + N(fps));
    if (!m_pRig) return 0;
    if (!m_pOperate) m_pOperate = m_pRig->CreateOperate();
    return m_pOperate->StartCaptureVideo(sink, uniqueName.c_str(), width, height, fps) == 0 ? 1 : 0;
  }
  int OnVideoStopCaptureVideo() override {
    Say("capturestop");
    if (!m_pOperate) return 0;
    return m_pOperate->StopCaptureVideo() == 0 ? 1 : 0;
  }
  int OnVideoNumberOfCaptureDevices() override { return Enum() ? Enum()->NumberOfCaptureDevices() : 0; }
  unsigned char OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName) override {
    if (!Enum()) return 0;
    char name[300] = {};
    char id[300] = {};
    if (!Enum()->GetDevice(static_cast<unsigned>(index), name, id)) return 0;
    shortName = name;
    uniqueName = id;
    return 1;
  }

  std::function<void(const std::string&)> onFrame;
  std::function<void(const uint8_t*, size_t)> onUnits;

 private:
  static std::string N(long long v) { return std::to_string(v); }
  static std::string Id(const UserInfo* user) { return user ? N(user->llUserID) : "null"; }
  void Say(const std::string& line) {
    if (m_out) m_out(line);
  }
  IAvDeviceEnum* Enum() {
    if (!m_pEnum && m_pRig) m_pEnum = m_pRig->CreateEnum(nullptr);
    return m_pEnum;
  }

  Out m_out;
  SyntheticCameraRig* m_pRig;
  VideoDeviceOperate* m_pOperate = nullptr;
  IAvDeviceEnum* m_pEnum = nullptr;
};

}  // namespace corvane_test
