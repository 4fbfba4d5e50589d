/*
 * Calls each collaborator's static install in turn, then registers the window controller's
 * factory; it keeps no state itself.
 */
#include "app/camera/camera_installation.h"

#include "app/camera/qv_camera_window_controller.h"
#include "app/camera/yw_camera_engine.h"
#include "app/camera/yw_camera_render.h"
#include "app/camera/yw_video_render.h"

void installCameraSubsystem() {
  YWCameraEngine::install();
  YWCameraRender::install();
  YWVideoRender::install();
  QVCameraWindowController::registerFactory();
}
