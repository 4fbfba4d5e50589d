#include "app/camera/yw_camera_render.h"

YWCameraRender* YWCameraRender::sharedInstance() {
  static YWCameraRender* render = new YWCameraRender();
  return render;
}

void YWCameraRender::install() { meetingCollaborators().cameraRender = sharedInstance(); }
