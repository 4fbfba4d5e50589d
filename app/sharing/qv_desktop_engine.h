// QVDesktopEngine: the process's desktop capture engine. It starts and stops the local share
// (the whole screen, a region, or one window), answers the engine's frame-rate question, and
// holds the frame the engine pulls: W' x H' pixels (multiples of 16) of blue, green, red, rows
// from the bottom up, no byte 0, in cacheBuffer under lock(). A pull takes a shared reference
// to it under lock() and copies it afterwards, so frames are written only into buffers that no
// pull holds (writeFrame replaces a held one). Each pull queues one capture on the
// main thread (at most one is queued or running; a pull that finds one pending queues nothing),
// timed by the pulls' period to end just before the next pull, which copies its frame; the
// capture asks the window server for the picture there (and the cursor with it) and hands
// it, still in the server's shared memory, to one worker queue, which finishes it, builds the
// frame in a back buffer, swaps it in under lock() and gives the picture to the preview delegate.
// A shared window that is not on screen has no picture: a notice saying so, of its size, is sent
// and previewed in its place, never a blank. A screen capture sends nothing of the program's own
// windows: the window server places them in the picture as it takes it, and the worker covers
// each place with a plain plate before anything else sees the picture.
//
// Threads: starts, stops, engine events and captures' first halves on the main thread; the rate
// query and the pull on the engine's sharing thread; the second halves on the worker. The status,
// mode and window number are atomics; the region and previewImage are under lock(); the preview
// delegate is called under a mutex of its own, so once setPreviewDelegate(nullptr) returns no
// call is in flight and none follows.
#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/bridge/meeting_collaborators.h"
#include "app/meeting/state/meeting_services.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/drawing/image.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/windowserver/window_server.h"

class QVDesktopEngine;

// Receivers of preview pictures (both optional).
class QVDesktopPreviewDelegate {
 public:
  virtual ~QVDesktopPreviewDelegate() = default;
  // Every captured picture, on the capture worker.
  virtual void previewOutputDidOutputSampleBufferNSImage(QVDesktopEngine*, const platform::ImageRef&) {}
  // The synchronous captures' scaled picture, on their caller's thread.
  virtual void previewOutputDidOutputSampleBuffer(QVDesktopEngine*, const QImage&) {}
};

// What the engine asks of the meeting and the session; tests replace it.
class QVDesktopEngineLinks {
 public:
  virtual ~QVDesktopEngineLinks() = default;
  virtual int64_t myUserID();
  virtual bool hasBroadcastManager();
  virtual bool AsBegin();
  virtual bool AsEnd();
  virtual void RoomGetToken(int type);
  virtual void RoomReleaseToken();
  virtual bool isServerReach();
  // Wayland's captures of native windows come out black, so sharing is refused there.
  virtual bool isWaylandSession();
  // Every window of the program that has a window of the window server (the meeting window,
  // chat, panels, dialogs, pop-ups, the share control), shown or not: a screen capture covers
  // each one the server shows. Main thread.
  virtual QList<platform::OwnWindow> ownWindows();
};

class QVDesktopEngine final : public QObject, public QVDesktopEngineBase, public QVDesktopEngineService {
  Q_OBJECT
 public:
  // Status bits and capture modes.
  static constexpr int64_t kStarted = 1;
  static constexpr int64_t kBegun = 2;
  static constexpr int64_t kScreen = 1;
  static constexpr int64_t kScreenRegion = 2;
  static constexpr int64_t kWindow = 4;

  QVDesktopEngine();
  ~QVDesktopEngine() override;
  static QVDesktopEngine* sharedInstance();
  // The shared engine becomes the bridge's capture engine and the meeting's desktop service.
  static void install();
  // nullptr restores the meeting's own; not owned.
  void setLinks(QVDesktopEngineLinks* links);

  // ---- Starting and stopping (main thread) ----
  bool startCaptureASStreamDesktop();
  bool startCaptureASStreamWithScreen(const std::optional<platform::Screen>& screen);
  bool startCaptureASStreamWithScreen(const std::optional<platform::Screen>& screen, const platform::Rect& region);
  bool startCaptureASStreamWithWindow(uint32_t windowNumber);
  bool startCaptureASStreamWithWindow(uint32_t windowNumber, const platform::Rect& region);
  bool stopCaptureASStream() override;
  bool isBegin() override { return (myStatus.load() & kBegun) != 0; }
  bool isASStreamStarted() { return isBegin(); }

  // ---- Engine events ----
  void OnAsBegin(int64_t userID) override;
  void OnAsEnd() override;
  int OnAsQueryFps() override;
  void OnAsCaptureDataPerformFromThreadMode() override;
  void cleanCacheBuffers();

  // ---- Capture (qv_desktop_engine_capture.cpp) ----
  // The two paths a pull queues: the screen (nullopt: the main screen; the zero rectangle: all
  // of it) and one window.
  void cachedDesktopImageFromScreen2(const std::optional<platform::Screen>& screen, const platform::Rect& rect);
  void cacheDesktopImageFromWindow1(uint32_t windowNumber, const platform::Rect& rect);
  // Synchronous forms on the caller's thread: the frame at the picture's exact size (no multiple
  // of 16, no lock, no begun test); null when there is nothing to capture.
  QByteArray captureDesktopImageFromScreen(const std::optional<platform::Screen>& screen, const platform::Rect& rect);
  QByteArray captureDesktopImageFromWindow(uint32_t windowNumber);
  // The synchronous pull: by mode, one of the two above, with its size.
  QByteArray OnAsCaptureData(int* width, int* height);
  // The window is on screen (YES when the list cannot be had).
  static bool hasWindowNumber(int32_t windowNumber);
  // The picture fitted into maxSize, never enlarged, with the cursor drawn into cursorRect
  // (pixels, origin top left); nil for no picture or an empty result.
  static platform::ImageRef thumbnailImageWithCGImageRef(const QImage& image, const platform::Size& maxSize,
                                                         const QImage& cursor, const QRectF& cursorRect);
  // The frame layout: each side to its nearest multiple of 16 (a remainder of 8 or less goes
  // down); below 9 gives 0.
  static int frameSide(int side) { return (side + 7) / 16 * 16; }
  // Writes the picture as a frame into `frame` (grown, never shrunk, to the Part's length):
  // bottom row first, blue, green, red with 0 stored as 1, cropped or padded with 0xFF. Answers
  // the frame's size; (0, 0) writes nothing.
  static QSize writeFrame(const QImage& picture, QByteArray* frame);

  // ---- Primitives (qv_desktop_engine_primitives.cpp) ----
  static platform::Point cocoaPointOfMouseLocation();
  static platform::Point carbonPointOfMouseLocation(int* error);
  static platform::Point carbonPointForCocoaPoint(const platform::Point& p);
  static platform::Rect flippedScreenBoundsToBounds(const platform::Rect& r);
  // Global display points to root pixels and back, through the primary screen's root origin and
  // its device pixel ratio.
  static QRect pixelsOfGlobalRect(const platform::Rect& r);
  static platform::Rect globalRectOfPixels(const QRect& pixels);
  static QImage captureImageOfWindow(uint32_t window);
  static QImage captureImageOfWindow(uint32_t window, const platform::Rect& regionOfScreen);
  static QImage captureImageOfWindowRegionOfWindow(uint32_t window, const QRect& regionOfWindow);
  static QImage captureImageOfScreen(const std::optional<platform::Screen>& screen, const platform::Rect& region);
  static QImage captureImageOfScreen(const std::optional<platform::Screen>& screen, const platform::Rect& region,
                                     int32_t ignoredPid);
  // floor(w x ratio) x floor(h x ratio); null for a ratio not above 0 or a side of 1 or less.
  static QImage createScaleImageRefWithCGImage(const QImage& image, double ratio);

  // ---- State ----
  std::atomic<int32_t> mFps{10};
  std::atomic<int64_t> myStatus{0};
  std::atomic<int64_t> myModeState{0};
  std::atomic<int64_t> mWindowID{0};
  platform::Rect mCaptureScreenRegion() const;
  platform::Rect mCaptureWindowRegion;  // main thread only
  platform::ImageRef previewImage() const;
  void setPreviewDelegate(QVDesktopPreviewDelegate* delegate);
  QVDesktopPreviewDelegate* previewDelegate() const;
  // A capture is queued or running.
  bool isCapturePending() const { return capturePending_.load(); }
  // The worker, for tests that wait on it.
  platform::DispatchQueue::Ref captureQueue() const { return worker_; }

 private:
  QVDesktopEngineLinks& links();
  bool startScreen(const std::optional<platform::Screen>& screen, const platform::Rect& region);
  void installNotificationCenter();
  void queueOnMain(std::function<void()> block);
  void resendBeginWhenStarted();
  void setPreviewImage(const platform::ImageRef& image);
  void callPreview(const platform::ImageRef& image);
  void screenWorkerStep(QImage picture, bool retina, QRect pixels,
                        std::optional<platform::CursorImage> cursor, const QList<QRect>& own);
  // Covers the places of the program's own windows in a captured picture with a plain plate.
  static void coverOwnWindows(QImage* picture, const QList<QRect>& own);
  // What a window share sends while the window is not on screen: kOffScreenNotice on the plate,
  // at the window's size (made once per size). Main thread.
  QImage offScreenNotice(const QSize& size);
  void windowWorkerStep(QImage picture);
  void swapInFrame(QByteArray* back, QSize size);
  QByteArray syncFrame(const QImage& picture, bool retina);
  // The capture asked for by a pull, on the main thread: its window-server step now.
  void startCapture(int64_t mode, const platform::Rect& region, uint32_t window);
  void captureDone();

  QVDesktopEngineLinks* links_ = nullptr;
  platform::DispatchQueue::Ref worker_;
  std::atomic<bool> capturePending_{false};
  // Steady times (ns) of the last pull and of the running capture's start; the recent captures'
  // longest time, fading by an eighth a capture.
  std::atomic<int64_t> lastPullNs_{0};
  std::atomic<int64_t> captureStartNs_{0};
  std::atomic<int64_t> captureCostNs_{0};
  platform::Rect screenRegion_;  // under lock()
  platform::ImageRef previewImage_;  // under lock()
  QByteArray backBuffer_;  // the worker's
  QImage offScreenNotice_;  // main thread
  mutable std::mutex delegateLock_;
  QVDesktopPreviewDelegate* previewDelegate_ = nullptr;
};

// What a window share shows while the shared window is off screen.
inline constexpr char kOffScreenNotice[] = "共享的窗口已最小化或不在屏幕上\n窗口回到屏幕上后，共享继续";
// The notification a capture posts when the shared window has gone.
inline constexpr char QVDesktopEngine_cacheWindowFaileByWindowClosed_[] = "QVDesktopEngine_cacheWindowFaileByWindowClosed:";
inline constexpr char QVDesktopEngine_closeShareASStreamWhenClearMySelf_[] =
    "QVDesktopEngine_closeShareASStreamWhenClearMySelf:";
