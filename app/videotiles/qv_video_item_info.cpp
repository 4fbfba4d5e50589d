/*
 * Routes one user's decoded frames into the bound tile and switches the tile between its video
 * look and its placeholder look; each render call does nothing once the tile or its video view is
 * gone.
 */
#include "app/videotiles/qv_video_item_info.h"

#include "app/camera/yw_show_video_view.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/viewkit/controls/base_label.h"

void QVVideoItemInfo::resetVariable() {
  userID = 0;
  status = 0;
  // Drops the binding only; the tile view itself is not deleted.
  itemView.clear();
  memoryWarning = false;
}

void QVVideoItemInfo::renderVideoFrame(const YWVideoFramePtr& frame) {
  QVVideoItemView* tile = itemView.data();
  if (tile == nullptr || tile->videoView() == nullptr) return;
  if (frame) {
    // The size goes first, so the video view has its fitted frame before the picture arrives; an
    // unchanged size costs no layout.
    tile->setVideoSize(platform::Size(frame->width, frame->height));
    tile->emptyView()->setHidden(true);
    tile->labelSuper()->setHidden(false);
    tile->backgroundView()->setHidden(true);
    tile->videoView()->setHidden(false);
    tile->videoView()->setPixelBuffer(frame);
  } else {
    // A zero size makes the tile's layout give the video view the whole tile again.
    tile->setVideoSize(platform::Size());
    tile->emptyView()->setHidden(false);
    tile->labelSuper()->setHidden(true);
    tile->backgroundView()->setHidden(false);
    tile->videoView()->setHidden(true);
    tile->videoView()->setPixelBuffer(nullptr);
    tile->waveLabel()->resetUserWaveValue(0);
  }
}

void QVVideoItemInfo::renderVideoFrameRGB(const YWVideoFrameRGBPtr& frame) {
  QVVideoItemView* tile = itemView.data();
  if (tile == nullptr || tile->videoView() == nullptr) return;
  tile->emptyView()->setHidden(frame != nullptr);
  tile->videoView()->setFrameBuffer(frame);
}

void QVVideoItemInfo::renderEmptyImage(const platform::ImageRef& image) {
  QVVideoItemView* tile = itemView.data();
  if (tile == nullptr || tile->videoView() == nullptr) return;
  tile->videoView()->setEmptyImage(image);
  tile->emptyView()->setHidden(false);
  tile->emptyView()->setImage(image);
}
