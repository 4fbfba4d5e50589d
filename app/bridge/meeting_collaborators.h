// What the bridge asks of the folders above it, as interfaces it defines: the camera engine,
// frame pacer and video renderer (app/camera), the document manager and converters
// (app/documents), the media manager and the multimedia title manager (app/multimedia), the
// desktop capture engine and the received-share renderer (app/sharing), and the meeting state's
// look-ups (app/meeting/state). Each folder's class implements its interface and installs itself
// in the table below; while a slot is empty the bridge treats that collaborator as absent: no cameras,
// no capture buffer, frames dropped, manager calls skipped, no participant session.
//
// Install on the main thread before the engine object exists; the table is then only read, also
// from the engine's threads. Nothing here is owned by the table.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <mutex>
#include <optional>

#include "app/records/engine_handles.h"
#include "app/bridge/yw_user_info.h"
#include "app/docmodel/yw_doc_records.h"
#include "app/records/yw_liveod_item.h"
#include "app/platform/foundation/geometry.h"

// ---- Camera capture ----------------------------------------------------------------------------

// A captured frame's description as the pacer hands it on.
struct YWCaptureFrameFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelFormat = -1;  // the engine's codes: 2 packed BGRA (the camera's), 6 packed YCbCr 4:2:2, 12 I420
  int32_t stride = 0;
  int32_t bitCount = 0;
};

// The engine's receiver of captured frames, as the pacer sees it. The bridge makes one over the
// engine's sink for each capture start; it is valid only while the pacer holds it under its
// lock (YWCameraRenderBase).
class YWCaptureSink {
 public:
  virtual ~YWCaptureSink() = default;
  // The bytes are read during the call only.
  virtual int OnVideoData(const YWCaptureFrameFormat& format, const void* data, int len) = 0;
};

struct YWCaptureDevice {
  QString uniqueID;
  QString localizedName;
};

class YWCameraRenderBase;

// The process's camera capture engine.
class YWCameraEngineBase {
 public:
  virtual ~YWCameraEngineBase() = default;
  virtual uint64_t numberOfCaptureDevices() = 0;
  // The usable cameras.
  virtual QList<YWCaptureDevice> getCameraDeviceList() = 0;
  // One QVariantMap per usable camera with at least "uniqueName", "localizedName", "modelName"
  // and "pixelSizeInfo".
  virtual QVariantList getCurrentCameraInfos() = 0;
  // Captures from that camera at that size and rate into the pacer (attaching to a preview's
  // capture when one runs).
  virtual void startCameraCapture(const QString& uniqueID, int width, int height, int fps,
                                  YWCameraRenderBase* vSink) = 0;
  // Drops the pacer and stops the camera unless the preview still uses it.
  virtual void stopCameraCapture() = 0;
};

// The frame pacer's state that the bridge arms and disarms. The pacer calls dataSink only while
// holding lock() and only while isStart is set and dataSink is not null; the bridge changes the
// four fields only while holding it. That is what lets the engine free its sink after a stop.
class YWCameraRenderBase {
 public:
  virtual ~YWCameraRenderBase() = default;
  std::recursive_mutex& lock() { return lock_; }
  YWCaptureSink* dataSink = nullptr;
  bool isStart = false;
  uint64_t timePrev = 0;        // pacing time of the previous frame
  uint64_t closeSendCount = 0;  // frames sent while the camera was switched off

 private:
  std::recursive_mutex lock_;
};

// The renderer of decoded remote frames. Called on a decode thread: it copies the bytes before
// it returns and hands the frame to the manager's video delegate on the main thread.
class YWVideoRenderBase {
 public:
  virtual ~YWVideoRenderBase() = default;
  virtual void OnVideoData4Render(int64_t userID, int width, int height, uint32_t frameFormat, float displayRatio,
                                  const void* data, int len) = 0;
};

// ---- Documents ---------------------------------------------------------------------------------

class YWDocManagerBase {
 public:
  virtual ~YWDocManagerBase() = default;
  virtual void OnDocJoinConfirm(bool ok) = 0;
  virtual void OnDocOpened(const YWDocDocumentPtr& doc) = 0;
  virtual void OnDocClosed(uint32_t docID) = 0;
  virtual void OnDocGotoPage(uint32_t docID, uint32_t pageID, int step) = 0;
  virtual void OnDocGotoAnimation(uint32_t docID, uint32_t pageID, int step) = 0;
  virtual void OnDocSavedOnServer(uint32_t docID, bool ok, bool savedByMyself) = 0;
  virtual void OnDocPageReady(uint32_t docID, const YWDocPagePtr& page) = 0;
  virtual void OnDocReceiveAnno(uint32_t docID, uint32_t pageID, const YWAnnoBasePtr& anno) = 0;
  virtual void OnDocRemoveAnno(uint32_t docID, uint32_t pageID, int64_t annoID) = 0;
};

// YWDocConverter: the engine's documents and pages (as handles) into records. Null where
// nothing can be made.
class YWDocConverterBase {
 public:
  virtual ~YWDocConverterBase() = default;
  virtual YWDocDocumentPtr convertFromRtDoc(YWEngineDocument doc) = 0;
  virtual YWDocPagePtr convertFromPage(YWEnginePage page, uint32_t docID) = 0;
};

// YWAnnoConverter: an engine annotation (as a handle) into its record of the matching kind, and
// a record into a new engine annotation for the document wrappers (none where nothing can be made).
class YWAnnoConverterBase {
 public:
  virtual ~YWAnnoConverterBase() = default;
  virtual YWAnnoBasePtr convertFromAnnoBase(YWEngineAnnotation anno) = 0;
  virtual YWEngineAnnotation convertFromYWAnnoBase(const YWAnnoBase& anno) = 0;
};

// ---- Media on demand and the multimedia area ---------------------------------------------------

class YWLodManagerBase {
 public:
  virtual ~YWLodManagerBase() = default;
  virtual void OnLodJoinConfirm(bool ok) = 0;
  virtual void OnLodFailed(const QString& strID) = 0;
  virtual void OnLodStart(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodSkip(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodPause(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodStop(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodPlaying(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodResourceAdd(const YWLiveodItemPtr& item) = 0;
  virtual void OnLodResourceRemove(const QString& strID) = 0;
};

// The multimedia area's show mode; bit 8 marks a remote desktop share on show.
class QVMultiTitleViewManageBase {
 public:
  static constexpr int64_t kRemoteDesktopShare = 8;
  virtual ~QVMultiTitleViewManageBase() = default;
  virtual int64_t viewShowMode() = 0;
  virtual void setViewShowMode(int64_t mode) = 0;
};

// ---- Desktop sharing ---------------------------------------------------------------------------

// The desktop capture engine. Its capture buffer holds the newest picture at 3 bytes per pixel
// (at least width x height x 3 bytes once a picture was captured). A writer holds lock() for its
// whole write; a reader holds it only to take the size and a shared copy of cacheBuffer, and reads
// that copy after, since a writer never writes into a buffer a reader still shares.
class QVDesktopEngineBase {
 public:
  virtual ~QVDesktopEngineBase() = default;
  // Main thread.
  virtual void OnAsBegin(int64_t userID) = 0;
  virtual void OnAsEnd() = 0;
  // Sharing encode thread: the frame rate to encode at.
  virtual int OnAsQueryFps() = 0;
  // Any thread: queues one capture on the main run loop and does not wait.
  virtual void OnAsCaptureDataPerformFromThreadMode() = 0;

  std::recursive_mutex& lock() { return lock_; }
  platform::Size cacheSize;
  QByteArray cacheBuffer;

 private:
  std::recursive_mutex lock_;
};

// The renderer of received shares. Sharing decode thread: it copies what it keeps.
class YWASStreamRenderBase {
 public:
  virtual ~YWASStreamRenderBase() = default;
  virtual void OnAsStreamData(const char* data, uint32_t dataLen, int width, int height) = 0;
};

// ---- Meeting state ------------------------------------------------------------------------------

class QVMeetingCenterLookup {
 public:
  virtual ~QVMeetingCenterLookup() = default;
  // The participant session's record of that user, or null (no session, or one without a record).
  virtual YWUserInfoPtr userInfoOfSession(int64_t userID) = 0;
  virtual int64_t myUserID() = 0;
};

// ---- The table ---------------------------------------------------------------------------------

struct YWMeetingCollaborators {
  YWCameraEngineBase* cameraEngine = nullptr;
  YWCameraRenderBase* cameraRender = nullptr;
  YWVideoRenderBase* videoRender = nullptr;
  YWDocManagerBase* docManager = nullptr;
  YWDocConverterBase* docConverter = nullptr;
  YWAnnoConverterBase* annoConverter = nullptr;
  YWLodManagerBase* lodManager = nullptr;
  QVMultiTitleViewManageBase* titleViewManager = nullptr;
  QVDesktopEngineBase* desktopEngine = nullptr;
  YWASStreamRenderBase* asStreamRender = nullptr;
  QVMeetingCenterLookup* meetingCenter = nullptr;
};

// The table in force; subsystems write their slot, tests replace the whole table.
YWMeetingCollaborators& meetingCollaborators();
