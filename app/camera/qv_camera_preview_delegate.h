// The receivers of camera frames: the preview (the video settings panel) and the frame pacer.
// Both are called on the capture queue "videoQueueEX", with a sample buffer valid during the
// call only.
#pragma once

#include "app/platform/drawing/bitmap_context.h"

class YWCameraEngine;

class QVCameraPreviewDelegate {
 public:
  virtual ~QVCameraPreviewDelegate() = default;
  virtual void previewOutput(YWCameraEngine* engine, const platform::SampleBufferRef& sample) = 0;
};

// What the engine's frame receiver (mSink) answers.
class QVCaptureOutputReceiver {
 public:
  virtual ~QVCaptureOutputReceiver() = default;
  virtual void captureOutput(const platform::SampleBufferRef& sample) = 0;
};
