#include "app/camera/yw_video_render.h"

YWVideoRender* YWVideoRender::sharedInstance() {
  static YWVideoRender* render = new YWVideoRender();
  return render;
}

void YWVideoRender::install() { meetingCollaborators().videoRender = sharedInstance(); }

void YWVideoRender::OnVideoData4Render(int64_t /*userID*/, int /*width*/, int /*height*/, uint32_t /*frameFormat*/,
                                       float /*displayRatio*/, const void* /*data*/, int /*len*/) {
  // Dropped: nothing draws remote video yet.
}
