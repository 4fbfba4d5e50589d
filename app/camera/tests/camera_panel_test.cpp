// The video settings panel and its window over stepped cameras: the first refresh, the size
// lists, the meeting maximum, camera off, the paced preview, camera choices, Cancel and Enter,
// and the window's close, size and registry entry.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "app/camera/qv_camera_window_controller.h"
#include "app/camera/tests/camera_fixture.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/qt/golden.h"

namespace {

using camera_test::defaults;
using platform::Size;

// Opens the settings window over two stepped cameras, makes choices in its pop-ups as a user
// would, and reads the results back from the user defaults, the engine's status and the list of
// opened cameras. Values a test wants the panel to find must be stored before open(), because the
// first refresh reads them and keeps them for Cancel. Pictures and window removal reach the main
// thread through its event loop, so tests call drain() before checking them.
QString stored(const char* key) { return defaults().stringForKey(QString::fromLatin1(key)); }
void store(const char* key, const QString& value) { defaults().setObject(value, QString::fromLatin1(key)); }

class CameraPanel : public camera_test::CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    // The order matters: with nothing saved, the first refresh takes the first camera, so "hd" is
    // the starting camera in most tests here.
    cameras.add("hd", "HD Camera", {Size(1280, 720), Size(640, 480)});
    cameras.add("vga", "VGA Camera", {Size(640, 480)});
  }
  void TearDown() override {
    // The window goes before the base class clears the defaults, so whatever the panel writes
    // while closing does not leak into the next test.
    if (controller) controller->window()->closeWindow();
    controller.reset();
    drain();
    CameraFixture::TearDown();
  }
  // The panel belongs to the window of the controller held in the fixture, so the pointer is good
  // only until that controller is reset or the window goes.
  QVMeetingCameraView* open() {
    controller = QVCameraWindowController::createCameraWindowController();
    controller->window()->orderFront();
    return controller->panel();
  }
  static void drain() {
    // Several passes, because handling one event may queue another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Follows the steps of a real choice. The notification goes out while the old title is still
  // selected, then the selection changes, then the panel is told. The handler is called directly,
  // so even a disabled pop-up gets the choice.
  static void choose(QVPopUpButton* popup, const QString& title) {
    platform::NotificationCenter::defaultCenter().post(
        {QString::fromLatin1(platform::kPopUpButtonWillPopUpNotification), QVariant::fromValue<QObject*>(popup), {}});
    popup->selectItemWithTitle(title);
    qobject_cast<QVMeetingCameraView*>(popup->target())->popUpButtonDidPopUpOver(QVariant::fromValue<QObject*>(popup));
  }
  int warnings() const {
    // Counts the alerts now in the window, not all those ever raised.
    return controller ? int(controller->window()->findChildren<QVDismissAlertView*>().size()) : 0;
  }
  std::shared_ptr<QVCameraWindowController> controller;
};

TEST_F(CameraPanel, TheFirstRefreshSavesTheFirstCameraAndFifteenFramesAndStartsThePreview) {
  QVMeetingCameraView* panel = open();
  EXPECT_EQ(stored("save.video.uniqueName"), QStringLiteral("hd"));
  EXPECT_EQ(panel->popupCamera()->titleOfSelectedItem(), QStringLiteral("HD Camera"));
  // No size is saved yet, and that shows as camera off; the remembered width stays null instead of
  // becoming "0".
  EXPECT_EQ(panel->popupPixelSize()->titleOfSelectedItem(), QStringLiteral("关闭摄像头"));
  EXPECT_EQ(panel->popupSampleRate()->titleOfSelectedItem(), QStringLiteral("15"));
  EXPECT_EQ(stored("save.video.fps"), QStringLiteral("15"));
  // The values kept for Cancel are taken after the refresh has filled in the camera and rate, so
  // they hold "hd" and "15", not the empty values from before.
  EXPECT_EQ(panel->oldSaveVideoUniqueName, QStringLiteral("hd"));
  EXPECT_EQ(panel->oldSaveVideoFps, QStringLiteral("15"));
  EXPECT_TRUE(panel->oldSaveVideoWidth.isNull());
  EXPECT_EQ(engine->myStatus(), YWCameraEngine::kStatusPreview);
  ASSERT_EQ(cameras.opened().size(), 1u);
  EXPECT_EQ(cameras.opened()[0].uniqueID, QStringLiteral("hd"));
  // The layout of the 460 x 638 window: a 400 x 300 video area, the rows at 96, 48 and 0.
  EXPECT_EQ(panel->videoContainer()->frame(), platform::Rect(0, 150, 400, 300));
  // 170 + 230 = 400, so the pop-ups end at the right edge of the video area, which itself starts
  // at 150, the height of the rows below it.
  EXPECT_EQ(panel->popupSampleRate()->frame(), platform::Rect(170, 0, 230, 24));
  expectMatchesGolden(controller->window()->grab().toImage(), "camera_panel");
}

// A size is offered when the camera's largest size reaches it on at least one side. 600 x 500 is
// narrower than 640 but taller than 480, so 640*480 is listed; 600 x 400 falls short on both
// sides, so it is not. 320*240 and camera off are there even for an unknown camera.
TEST_F(CameraPanel, SizeListsFollowTheCamerasLargestSize) {
  cameras.add("c600x500", "A", {Size(600, 500)});
  cameras.add("c600x400", "B", {Size(600, 400)});
  QVMeetingCameraView* panel = open();
  const std::pair<const char*, QStringList> cases[] = {
      {"hd", {"320*240", "352*288", "640*480", "1280*720", "关闭摄像头"}},
      {"c600x500", {"320*240", "352*288", "640*480", "关闭摄像头"}},
      {"c600x400", {"320*240", "352*288", "关闭摄像头"}},
      {"none", {"320*240", "关闭摄像头"}},
  };
  for (const auto& [camera, list] : cases) EXPECT_EQ(panel->getPopupPixelSizeList(camera), list) << camera;
}

TEST_F(CameraPanel, ASavedSizeTheCameraLacksBecomesTheFirstOffered) {
  cameras.cameras.clear();
  // A camera without sizes is offered only 320*240 and camera off, so the saved 640 x 480 is not
  // in the list. The first entry replaces it, in the saved size and in the last non-zero size
  // alike.
  cameras.add("tiny", "Tiny", {});
  store("save.video.width", "640");
  store("save.video.height", "480");
  QVMeetingCameraView* panel = open();
  EXPECT_EQ(panel->popupPixelSize()->titleOfSelectedItem(), QStringLiteral("320*240"));
  EXPECT_EQ(stored("save.video.width"), QStringLiteral("320"));
  EXPECT_EQ(stored("old.nozero.video.height"), QStringLiteral("240"));
}

// No camera at all: the camera pop-up says so and takes no choice; nothing is saved for it.
TEST_F(CameraPanel, WithoutACameraThePopUpSaysSo) {
  cameras.cameras.clear();
  QVMeetingCameraView* panel = open();
  ASSERT_EQ(panel->popupCamera()->numberOfItems(), 1);
  EXPECT_EQ(panel->popupCamera()->itemAtIndex(0)->title(), QStringLiteral("未找到摄像头"));
  EXPECT_FALSE(panel->popupCamera()->isEnabled());
  // This reaches the handler in spite of the disabled pop-up, so the handler itself must not save
  // the placeholder line as a camera.
  choose(panel->popupCamera(), QStringLiteral("未找到摄像头"));
  EXPECT_TRUE(stored("save.video.uniqueName").isEmpty());
}

TEST_F(CameraPanel, TheMeetingMaximumRefusesLargerSizesWithAWarning) {
  store("ExtraInitParam.videoMaxWidth", "640");
  store("ExtraInitParam.videoMaxHeight", "480");
  store("save.video.width", "640");
  store("save.video.height", "480");
  QVMeetingCameraView* panel = open();
  choose(panel->popupPixelSize(), "1280*720");
  EXPECT_EQ(warnings(), 1);
  // After a refusal the pop-up goes back to the size it showed before, and neither the saved size
  // nor the last non-zero size takes 1280.
  EXPECT_EQ(panel->popupPixelSize()->titleOfSelectedItem(), QStringLiteral("640*480"));
  EXPECT_EQ(stored("save.video.width"), QStringLiteral("640"));
  EXPECT_EQ(stored("old.nozero.video.width"), QStringLiteral("640"));
  choose(panel->popupPixelSize(), "640*480");  // equal to the maximum: taken
  EXPECT_EQ(warnings(), 1);
  choose(panel->popupPixelSize(), "关闭摄像头");
  EXPECT_EQ(stored("save.video.width"), QStringLiteral("0"));
  EXPECT_EQ(stored("save.video.height"), QStringLiteral("0"));
  // Camera off writes 0 x 0 to the saved size only; the last non-zero size keeps 640 x 480.
  EXPECT_EQ(stored("old.nozero.video.width"), QStringLiteral("640"));
  EXPECT_EQ(stored("old.nozero.video.height"), QStringLiteral("480"));
}

TEST_F(CameraPanel, ThePreviewIsPacedAndShowsTheCameraOffPictureFourTimes) {
  store("save.video.width", "320");
  store("save.video.height", "240");
  QVMeetingCameraView* panel = open();
  // The engine's frames would add to the count, so it loses its delegate and the test calls
  // previewOutput itself.
  engine->setPreviewDelegate(nullptr);  // frames from the test only
  auto frame = [] {
    auto s = std::make_shared<platform::SampleBuffer>();
    s->imageBuffer = platform::PixelBuffer::create(640, 480, platform::kPixelFormat32BGRA);
    return s;
  };
  std::string shown;
  // The rate is 15, one picture every 66.7 ms. The first frame is shown, the one at 60 ms is too
  // early, and the one at 67 ms is shown, since the time runs from the last picture shown and not
  // from the last frame.
  for (double step : {0.0, 60.0, 7.0}) {
    clock.advanceMs(step);
    const int before = panel->previewPictures();
    panel->previewOutput(engine, frame());
    drain();
    shown += panel->previewPictures() > before ? 'P' : '-';
  }
  EXPECT_EQ(shown, "P-P");
  // The 640 x 480 buffer is shown at the saved size, 320 x 240.
  EXPECT_EQ(panel->videoView2()->image()->size(), QSizeF(320, 240));
  // A width of 0 is enough to mean camera off; the height is still 240 here.
  store("save.video.width", "0");
  const int before = panel->previewPictures();
  // The clock stands still for all ten frames, so it is a count and not the pacing that ends the
  // camera-off pictures at four.
  for (int i = 0; i < 10; ++i) panel->previewOutput(engine, frame());
  drain();
  EXPECT_EQ(panel->previewPictures() - before, 4);
}

TEST_F(CameraPanel, ChoosingACameraRestartsThePreviewOnlyWhenItDiffers) {
  QVMeetingCameraView* panel = open();
  choose(panel->popupCamera(), "HD Camera");
  EXPECT_EQ(cameras.opened().size(), 1u);
  choose(panel->popupCamera(), "VGA Camera");
  ASSERT_EQ(cameras.opened().size(), 2u);
  EXPECT_EQ(cameras.opened()[1].uniqueID, QStringLiteral("vga"));
  EXPECT_EQ(stored("save.video.uniqueName"), QStringLiteral("vga"));
  // The size list is built anew for the chosen camera, so 1280*720 is gone: this one reaches 640 x
  // 480 at most.
  EXPECT_EQ(panel->popupPixelSize()->itemTitles(), (QStringList{"320*240", "352*288", "640*480", "关闭摄像头"}));
}

TEST_F(CameraPanel, CancelWritesBackEveryChangeAndMovesTheCaptureBack) {
  store("save.video.width", "320");
  store("save.video.height", "240");
  armPacer("320", "240");
  // The capture runs before the panel opens, so the panel's preview joins its session, and each
  // camera change moves the capture too.
  engine->startCameraCapture("hd", 320, 240, 15, pacer);
  QVMeetingCameraView* panel = open();
  choose(panel->popupCamera(), "VGA Camera");
  choose(panel->popupPixelSize(), "640*480");
  choose(panel->popupSampleRate(), "5");
  // Cancel restores all four values, opens "hd" again for the running capture and drops only the
  // preview, which leaves the capture bit alone.
  panel->cancelButtonDidPressed(QVariant());
  EXPECT_EQ(stored("save.video.uniqueName"), QStringLiteral("hd"));
  EXPECT_EQ(stored("save.video.width"), QStringLiteral("320"));
  EXPECT_EQ(stored("save.video.height"), QStringLiteral("240"));
  EXPECT_EQ(stored("save.video.fps"), QStringLiteral("15"));
  EXPECT_EQ(cameras.opened().back().uniqueID, QStringLiteral("hd"));
  EXPECT_EQ(engine->myStatus(), YWCameraEngine::kStatusCapture);
  drain();
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(kCameraWindowControllerKey));
}

TEST_F(CameraPanel, TheToolBarsCameraChoiceSurvivesCancel) {
  QVMeetingCameraView* panel = open();
  store("save.video.uniqueName", "vga");
  // The tool bar's choice takes two steps, the saved name and the panel's remembered one. Without
  // the second, Cancel would write "hd" back over it.
  panel->setOldSaveVideoUniqueName("vga");
  panel->cancelButtonDidPressed(QVariant());
  EXPECT_EQ(stored("save.video.uniqueName"), QStringLiteral("vga"));
}

TEST_F(CameraPanel, TheCloseButtonRunsCancelOnceAndEnterWritesNothing) {
  QVMeetingCameraView* panel = open();
  choose(panel->popupSampleRate(), "25");
  // The close button counts as Cancel: the rate of 25, saved when it was chosen, goes back to 15.
  controller->window()->performClose();
  EXPECT_EQ(stored("save.video.fps"), QStringLiteral("15"));
  EXPECT_EQ(engine->myStatus(), 0);
  controller.reset();
  drain();

  panel = open();
  choose(panel->popupSampleRate(), "10");
  panel->enterButtonDidPressed(QVariant());
  EXPECT_TRUE(panel->isCallWindowClose);
  // The choice was already saved when it was made, so Enter has only to leave it there and stop
  // the preview.
  EXPECT_EQ(stored("save.video.fps"), QStringLiteral("10"));
  EXPECT_EQ(engine->myStatus(), 0);
  controller.reset();
}

TEST_F(CameraPanel, TheCoordinatorKeepsOneFixedSizeWindow) {
  QVCameraWindowController::registerFactory();
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  const QString key = QString::fromLatin1(kCameraWindowControllerKey);
  platform::WindowController* first = coordinator->getWindowControllerWithKey(key);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(coordinator->getWindowControllerWithKey(key), first);
  auto* camera = static_cast<QVCameraWindowController*>(first);
  const std::optional<Size> size = camera->windowWillResize(first->window(), Size(900, 900));
  // Whatever size is asked for, the answer is the frame around the fixed content. It is compared
  // as a frame size, while the content itself measures 460 x 638.
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, first->window()->frameRectForContentRect(QVCameraWindowController::defualtRect()).size);
  EXPECT_EQ(first->window()->contentRect().size, Size(460, 638));
  first->window()->performClose();
  drain();
  EXPECT_FALSE(coordinator->hasWindowController(key));
  platform::WindowController* second = coordinator->getWindowControllerWithKey(key);
  // Only checked for null: the first window is gone and its address may be used again, so
  // comparing the pointers would prove nothing.
  ASSERT_NE(second, nullptr);
  second->window()->closeWindow();
  drain();
  // The coordinator is shared and these windows are not in the fixture's controller, so the test
  // closes the second one itself and takes its factory away again.
  coordinator->registerWindowControllerFactory(key, nullptr);
}

}  // namespace
