// YWCameraRender: the frame pacer between the camera engine and the conference engine's
// capture sink. Every camera frame comes in on the capture queue; at most the saved frame rate
// of them pass ("save.video.fps", 15 when missing or 0), each brought to the size the engine
// asked for ("StartCaptureVideoWidth" x "...Height", cropped and scaled, 320 x 240 at least),
// and handed to the sink as BGRA. While the camera is switched off (a saved size of 0) a black
// frame with a notice goes instead, four at the rate and then one a second.
// The pacing gate is qv_frame_gate.h's.
// Threads: frames on the capture queue; the bridge arms and disarms on the main thread. The
// frame path holds lock() for the pacing fields, the isStart test and the sink call, so no sink
// call follows a disarm that has returned.
#pragma once

#include <QtCore/QString>

#include "app/bridge/meeting_collaborators.h"
#include "app/camera/qv_camera_preview_delegate.h"

class YWCameraRender final : public YWCameraRenderBase, public QVCaptureOutputReceiver {
 public:
  static YWCameraRender* sharedInstance();
  // Makes the shared instance the bridge's frame pacer.
  static void install();

  void captureOutput(const platform::SampleBufferRef& sample) override;
  // Hands over a frame of the requested size, unchanged.
  void captureOutputScale(const platform::PixelBufferRef& buffer);
  // Crops and scales the frame to the requested size, then hands it over.
  void captureOutputCut(const platform::PixelBufferRef& buffer);
  // Draws "用户已关闭摄像头" centred into a BGRA buffer, in place (24, 48 or 72 points by width).
  static void drawCloseCameraTextToVideoFrame(const platform::PixelBufferRef& buffer);
  // BGRA into packed 4:2:2 (width x height x 2 bytes); -1 on failure.
  static int RGB2YUV(const unsigned char* bgra, unsigned char* yuv, int width, int height);

  static constexpr char kCloseCameraText[] = "用户已关闭摄像头";

 private:
  YWCameraRender() = default;
  bool admit();  // the pacing gate, under the lock
  platform::PixelBufferRef cut_;  // captureOutputCut's frame, made again for another size; under the lock
};

// Whether the saved video size says the camera is off: both keys there and one of them 0.
bool QVIsCameraSwitchedOff();
