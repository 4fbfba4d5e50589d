// QVMeetingViewEvents: what the coordinator hands the meeting window's view controller (the one
// registered under "MyMeetingWindowControllerKey"): remote video, media-file video, desktop
// shares, the network level and the rates. The meeting view controller implements it; the
// coordinator finds it by casting the registry's view controller, so a window that has none (or a
// view controller without this interface) simply gets nothing.
//
// Main thread only. Frames are the renderers' objects, handed on as received and not kept here.
#pragma once

#include <cstdint>
#include <memory>

#include "app/bridge/meeting_delegates.h"

class QVMeetingViewEvents {
 public:
  virtual ~QVMeetingViewEvents() = default;

  // Camera video of a participant.
  virtual void didUserJoinVideo(int64_t userID) = 0;
  virtual void didUserQuitVideo(int64_t userID) = 0;
  virtual void didRenderVideo(int64_t userID, const YWVideoFramePtr& frame) = 0;
  virtual void didSetVideo(int64_t userID, bool active) = 0;
  virtual void resetDocumentViewStateByVideoJoin(int64_t userID) = 0;
  // Re-decides which streams the visible regions show.
  virtual void resetVideoItemPlayMode() = 0;

  // The video of a media file played in the meeting.
  virtual void didUserJoinLodVideo(int64_t userID) = 0;
  virtual void didUserQuitLodVideo(int64_t userID) = 0;
  virtual void didRenderLodVideo(int64_t userID, const YWVideoFramePtr& frame) = 0;
  virtual void didUserLodPlay(const YWLiveodItemPtr& item) = 0;
  virtual void didUserLodPause(const YWLiveodItemPtr& item) = 0;
  virtual void didUserLodStop(const YWLiveodItemPtr& item) = 0;

  // Another attendee's desktop share; the three frame kinds of the share renderer.
  virtual void didActivateDesktopShare(int64_t userID) = 0;
  virtual void didInactivateDesktopShare(int64_t userID) = 0;
  virtual void didRenderDesktopShareImage(int64_t userID, const YWASStreamFramePtr& frame) = 0;
  virtual void didRenderDesktopShareFrame(int64_t userID, const YWASStreamFramePtr& frame) = 0;
  virtual void didRenderDesktopShareFrameRGB(int64_t userID, const YWASStreamFramePtr& frame) = 0;

  // The network quality level and the send and receive rates.
  virtual void networkStatus(uint8_t level) = 0;
  virtual void bytesSend(uint32_t bytesSend, uint32_t bytesRecv) = 0;
};
