// QVShowLodView: the media page's drawing view. It is the video tiles' container as it stands:
// its YWShowVideoView is laid out at scaleSubviews (2) times the container's size and shown
// scaled back by the layer's sublayer transform, so a media picture draws at double resolution;
// the frame operations pass on to that view. Main thread (cleanPixelBuffer from any thread).
#pragma once

#include "app/camera/yw_show_video_view.h"

class QVShowLodView : public QVShowVideoView {
  Q_OBJECT
};
