// QVMultimediaLodShare: the multimedia area's media page, over the pages' grey base. It shows the frames of the user that
// stands for the media item in play (the media-video user), fitted into the page with their
// aspect kept and centred; the drawing view (QVShowLodView) is made with the first frame drawn.
// The meeting view controller names the user (resetUserID) and passes each decoded frame.
// Frames whose sides are not whole numbers from 0 to kMaxSide, or whose bytes fall short of
// width x height x 2, are dropped before they touch the placement, with one log line per size.
// While hidden or with no user, frames are kept (lastFrame) and not drawn. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include "app/camera/yw_video_frame.h"
#include "app/multimedia/qv_multi_media_base.h"
#include "app/multimedia/qv_show_lod_view.h"

class QVMultimediaLodShare : public QVMultiMediaBase {
  Q_OBJECT
 public:
  static constexpr double kMaxSide = 4096;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  int64_t userID() const { return userID_; }
  void resetUserID(int64_t userID);
  // Ask the engine to display, or stop displaying, the user (only once joined, for a user).
  void displayVideo();
  void undisplayVideo();
  void renderVideoFrame(const YWVideoFramePtr& frame);
  void cleanRenderFrame();
  void setupRenderFrame();
  void resizeVideoViewContentSize();
  // The aspect fit of videoSize in the page (its bounds while no frame has come).
  platform::Rect currentVideoViewFrameRect() const;
  // Whether the page may take a frame of these sides and byte count.
  static bool isAcceptableFrame(float width, float height, qsizetype bytes);

  bool renderImage = false;
  bool isDisplaying = false;
  platform::Size videoSize;
  YWVideoFramePtr lastFrame;
  platform::View* lodContainer() const { return lodContainer_; }
  QVShowLodView* lodOpenGLView() const { return lodOpenGLView_; }

 private:
  bool takes(const YWVideoFrame& frame);
  void askToDisplay(bool display);

  int64_t userID_ = 0;
  QPointer<platform::View> lodContainer_;
  QPointer<QVShowLodView> lodOpenGLView_;
  QSet<QString> droppedSizes_;  // logged once each
};
