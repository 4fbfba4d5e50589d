// The views of other folders that the meeting window's live layout holds: the tool bar, the
// video panel with its tile region, the attendee panel and the multimedia area with its
// media-item and desktop-share views. The layout makes each through QVMeetingRegionFactory and
// speaks to it only through the hooks below. The default makes the tool bar and its rate popover
// itself; the program's start installs the makers of the others (app/startup/*_wiring.cpp).
// Where one is not installed (a test), the default makes a plain empty container, and the hooks
// answer as an empty view does: a tile region with no tiles that asks for no streams, a media
// view that shows nobody.
//
// The factory is process-wide; install it from the main thread before the meeting window is
// made. Views are owned by the view tree they are added to; the hooks objects belong to their
// views (they may be the views themselves). Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/platform/appkit/view.h"

#include "app/bridge/meeting_delegates.h"

// QVVideoItemInfo: one tile record.
class QVVideoItemInfoHooks {
 public:
  virtual ~QVVideoItemInfoHooks() = default;
  // A null frame clears the tile's picture.
  virtual void renderVideoFrame(const YWVideoFramePtr& frame) = 0;
  virtual void renderVideoFrameRGB(const YWASStreamFramePtr& frame) = 0;
};

// QVVideoRegionView: the tile region of the video panel.
class QVVideoRegionHooks {
 public:
  virtual ~QVVideoRegionHooks() = default;
  virtual void didUserJoinVideo(int64_t userID) = 0;
  virtual void didUserQuitVideo(int64_t userID) = 0;
  // The user's tile record, nullptr when the user has no tile.
  virtual QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t userID) = 0;
  // The number of tile records (videoItemInfos' count).
  virtual int64_t videoItemInfosCount() = 0;
  // Re-decides every tile's stream for the region's show mode, the meeting view's
  // isCanDisplayVideoState and the meeting server's reachability.
  virtual void resetVideoItemPlayMode() = 0;
};

// QVMultimediaLodShare (media items) and QVMultiMediaASStream (desktop share): the shown user
// and its picture.
class QVMediaStreamViewHooks {
 public:
  virtual ~QVMediaStreamViewHooks() = default;
  virtual int64_t userID() = 0;
  virtual void resetUserID(int64_t userID) = 0;
  virtual void cleanRenderFrame() = 0;
  virtual void cleanRenderImage() = 0;
  // A media item's frame.
  virtual void renderVideoFrame(const YWVideoFramePtr& frame) = 0;
  // The desktop share's frame and picture, as its renderer gives them.
  virtual void renderShareFrame(const YWASStreamFramePtr& frame) = 0;
  virtual void renderAsVideoByImage(const YWASStreamFramePtr& image) = 0;
};

// QVMeetingMultiMediaView: the multimedia area.
class QVMultiMediaHooks {
 public:
  virtual ~QVMultiMediaHooks() = default;
  // The show-mode bits: document 1 and 2, desktop share 4 and 8, media item 16 and 32.
  virtual int64_t viewShowMode() = 0;
  virtual void setViewShowMode(int64_t mode) = 0;
  virtual QVMediaStreamViewHooks* lodshareMedia() = 0;
  virtual QVMediaStreamViewHooks* asstreamMedia() = 0;
  // The inner container that holds the recording strip.
  virtual platform::View* multiContainer() = 0;
  virtual void setRecorderView(platform::View* strip) = 0;
};

// QVLeftToolBarView and the shared QVLeftToolBarInfo.
class QVToolBarHooks {
 public:
  virtual ~QVToolBarHooks() = default;
  // The network-state item's image for a quality level (the no-network image while the
  // meeting server is unreachable).
  virtual void resetNetStateImageFileWithLevel(uint8_t level) = 0;
  // The network-state item's left button, where the rate popover is anchored (nullptr: none).
  virtual platform::View* netStateAnchorView() = 0;
  // Frees the network-state item and its left button from the window-active test.
  virtual void freeNetStateFromWindowActiveTest() = 0;
};

// A made view and the hooks it answers through (nullptr hooks: the empty default's).
template <class Hooks>
struct QVRegionView {
  platform::View* view = nullptr;
  Hooks* hooks = nullptr;
};

// QVMeetingVideoView2: the video panel and its tile region (`videoView`).
struct QVVideoPanelView {
  platform::View* view = nullptr;
  platform::View* videoView = nullptr;
  QVVideoRegionHooks* videoRegion = nullptr;
};

struct QVMeetingRegionFactory {
  // Each makes its view with the frame, not yet added to any view.
  std::function<QVRegionView<QVToolBarHooks>(const platform::Rect&)> makeToolBar;
  std::function<QVVideoPanelView(const platform::Rect&)> makeVideoPanel;
  std::function<platform::View*(const platform::Rect&)> makeContactView;
  std::function<QVRegionView<QVMultiMediaHooks>(const platform::Rect&)> makeMultiMediaView;
  // The rate popover's own object (QVLeftBytesStatePopover), kept by the layout; nullptr: none.
  std::function<QObject*(platform::View* anchor)> makeBytesPopover;

  // The installed factory; a missing maker uses the default's.
  static const QVMeetingRegionFactory& installed();
  static void install(const QVMeetingRegionFactory& factory);
  // The empty containers and silent hooks.
  static QVMeetingRegionFactory defaults();
};
