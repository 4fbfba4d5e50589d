// The multimedia area as the wiring makes it for the meeting window: the media-item frames the
// meeting view controller hands to the area's hooks reach the media page, for its user only.
#include <gtest/gtest.h>

#include "app/meetingwindow/meeting_region_views.h"
#include "app/multimedia/qv_meeting_multi_media_view.h"
#include "app/multimedia/qv_multimedia_lod_share.h"
#include "app/startup/docpanel_wiring.h"
#include "app/startup/sharing_wiring.h"
#include "tests/support/qt/event_helpers.h"

namespace {

TEST(DocPanelWiring, MediaFramesReachTheMediaPageOfTheirUser) {
  installSharingWiring();
  installDocPanelWiring();
  const QVRegionView<QVMultiMediaHooks> made =
      QVMeetingRegionFactory::installed().makeMultiMediaView(platform::Rect(0, 0, 800, 600));
  std::unique_ptr<platform::View> area(made.view);
  ASSERT_NE(made.hooks, nullptr);
  QVMediaStreamViewHooks* lod = made.hooks->lodshareMedia();
  ASSERT_NE(lod, nullptr);
  auto* page = qobject_cast<QVMultimediaLodShare*>(static_cast<QVMeetingMultiMediaView*>(area.get())->lodshareMedia());
  ASSERT_NE(page, nullptr);
  made.hooks->setViewShowMode(1 | 32);
  EXPECT_FALSE(page->isHidden());
  auto frame = std::make_shared<YWVideoFrame>();
  frame->width = 320;
  frame->height = 240;
  frame->yuvData = QByteArray(320 * 240 * 2, char(128));
  lod->renderVideoFrame(frame);
  EXPECT_EQ(page->lodOpenGLView(), nullptr) << "nobody named yet";
  lod->resetUserID(31);
  EXPECT_EQ(lod->userID(), 31);
  lod->renderVideoFrame(frame);
  ASSERT_NE(page->lodOpenGLView(), nullptr);
  EXPECT_EQ(page->videoSize, platform::Size(320, 240));
  lod->cleanRenderFrame();
  EXPECT_EQ(page->lodOpenGLView(), nullptr);
  peltrix_test::drainEvents();
}

}  // namespace
