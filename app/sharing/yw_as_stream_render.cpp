#include "app/sharing/yw_as_stream_render.h"

YWASStreamRender* YWASStreamRender::sharedInstance() {
  static YWASStreamRender* render = new YWASStreamRender();
  return render;
}

void YWASStreamRender::install() { meetingCollaborators().asStreamRender = sharedInstance(); }
